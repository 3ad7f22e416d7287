// The UDP side of net-display: one non-blocking socket per protocol.
#ifndef TOOLS_NET_UDP_SOCKET_H
#define TOOLS_NET_UDP_SOCKET_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

namespace net_display {

class UdpSocket {
 public:
  // Bound to listen:port (addresses in host order). A loopback address
  // gets plain unicast; any other is also ready for multicast groups and
  // broadcasts (Art-Net polls by broadcast): the socket then takes every
  // datagram to the port and Receive keeps those sent to `listen`, to a
  // group, or to the broadcast address of listen's interface or of all.
  // Null after a message on failure.
  static UdpSocket* Open(uint32_t listen, uint16_t port);
  ~UdpSocket();

  int fd() const { return fd_; }
  // Joins a group on the interface of the listen address; false (with a
  // message) when the kernel refuses, for example past its group limit.
  bool JoinGroup(uint32_t group);
  // One datagram into buffer; its length, or -1 when none is waiting.
  // A datagram longer than the buffer reports a length above `capacity`.
  ssize_t Receive(uint8_t* buffer, size_t capacity, uint32_t* sender);
  bool SendTo(uint32_t address, uint16_t port, const uint8_t* data,
              size_t size);

 private:
  UdpSocket(int fd, uint32_t listen, bool filtered, uint32_t broadcast)
      : fd_(fd), listen_(listen), filtered_(filtered), broadcast_(broadcast) {}
  bool Wanted(uint32_t destination) const;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  const int fd_;
  const uint32_t listen_;
  const bool filtered_;       // Bound to any address for the groups' sake.
  const uint32_t broadcast_;  // Of listen's interface; 0 if none.
};

bool IsLoopback(uint32_t address);

}  // namespace net_display

#endif  // TOOLS_NET_UDP_SOCKET_H
