#include "udp-socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net_display {
namespace {
bool IsGroup(uint32_t address) { return (address >> 28) == 0xe; }

// The directed broadcast address of the interface that has `address`.
uint32_t BroadcastOf(uint32_t address) {
  struct ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return 0;
  uint32_t found = 0;
  for (struct ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
        !(i->ifa_flags & IFF_BROADCAST) || i->ifa_broadaddr == nullptr) {
      continue;
    }
    const auto* own = reinterpret_cast<const struct sockaddr_in*>(i->ifa_addr);
    if (ntohl(own->sin_addr.s_addr) != address) continue;
    found = ntohl(reinterpret_cast<const struct sockaddr_in*>(i->ifa_broadaddr)
                      ->sin_addr.s_addr);
    break;
  }
  freeifaddrs(all);
  return found;
}

void PrintAddressError(const char* what, uint32_t address, uint16_t port) {
  struct in_addr a = {htonl(address)};
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &a, text, sizeof(text));
  fprintf(stderr, "%s %s:%u: %s\n", what, text, port, strerror(errno));
}
}  // namespace

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

UdpSocket* UdpSocket::Open(uint32_t listen, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    perror("socket");
    return nullptr;
  }
  const bool filtered = !IsLoopback(listen) && listen != INADDR_ANY;
  if (filtered) {
    const int on = 1;
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof(on));
  }
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(filtered ? INADDR_ANY : listen);
  if (bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) !=
      0) {
    PrintAddressError("Cannot receive on", listen, port);
    close(fd);
    return nullptr;
  }
  return new UdpSocket(fd, listen, filtered,
                       filtered ? BroadcastOf(listen) : 0);
}

UdpSocket::~UdpSocket() { close(fd_); }

bool UdpSocket::JoinGroup(uint32_t group) {
  struct ip_mreq request = {};
  request.imr_multiaddr.s_addr = htonl(group);
  request.imr_interface.s_addr = htonl(listen_);
  if (setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request,
                 sizeof(request)) != 0) {
    PrintAddressError("Cannot join group", group, 0);
    return false;
  }
  return true;
}

ssize_t UdpSocket::Receive(uint8_t* buffer, size_t capacity, uint32_t* sender) {
  for (;;) {
    struct sockaddr_in from = {};
    struct iovec io = {buffer, capacity};
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(struct in_pktinfo))];
    struct msghdr message = {};
    message.msg_name = &from;
    message.msg_namelen = sizeof(from);
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t n = recvmsg(fd_, &message, MSG_TRUNC);
    if (n < 0) return -1;
    *sender = ntohl(from.sin_addr.s_addr);
    if (!filtered_) return n;
    for (struct cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr;
         c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
      struct in_pktinfo info;
      memcpy(&info, CMSG_DATA(c), sizeof(info));
      if (Wanted(ntohl(info.ipi_addr.s_addr))) return n;
    }
    // Sent to another address of this host: not ours to take.
  }
}

bool UdpSocket::Wanted(uint32_t destination) const {
  return destination == listen_ || IsGroup(destination) ||
         destination == INADDR_BROADCAST ||
         (broadcast_ != 0 && destination == broadcast_);
}

bool UdpSocket::SendTo(uint32_t address, uint16_t port, const uint8_t* data,
                       size_t size) {
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  return sendto(fd_, data, size, 0, reinterpret_cast<struct sockaddr*>(&to),
                sizeof(to)) == static_cast<ssize_t>(size);
}

}  // namespace net_display
