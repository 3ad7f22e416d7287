#include "video-decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "image-loading.h"

namespace tools {
namespace {
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof(text));
  return text;
}
}  // namespace

VideoDecoder* VideoDecoder::Open(const char* path, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  VideoDecoder* decoder = new VideoDecoder();
  // The name is a file's, never a URL or a protocol ("concat:", "http:").
  const std::string url = std::string("file:") + path;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int code =
      avformat_open_input(&decoder->format_, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (code >= 0) code = avformat_find_stream_info(decoder->format_, nullptr);
  const AVCodec* codec = nullptr;
  if (code >= 0) {
    code = av_find_best_stream(decoder->format_, AVMEDIA_TYPE_VIDEO, -1, -1,
                               &codec, 0);
  }
  if (code < 0) {
    *error = code == AVERROR_STREAM_NOT_FOUND    ? "no video stream"
             : code == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video"
                                                 : AvError(code);
    delete decoder;
    return nullptr;
  }
  decoder->stream_ = code;
  const AVStream* stream = decoder->format_->streams[code];
  const AVCodecParameters* parameters = stream->codecpar;
  if (parameters->width <= 0 || parameters->height <= 0) {
    *error = "video of zero size";
  } else if (uint64_t(parameters->width) * parameters->height >
             kMaxImagePixels) {
    *error = "video larger than " + std::to_string(kMaxImagePixels) +
             " pixels a frame";
  } else {
    decoder->codec_ = avcodec_alloc_context3(codec);
    decoder->frame_ = av_frame_alloc();
    decoder->packet_ = av_packet_alloc();
    code = decoder->codec_ == nullptr || decoder->frame_ == nullptr ||
                   decoder->packet_ == nullptr
               ? AVERROR(ENOMEM)
               : avcodec_parameters_to_context(decoder->codec_, parameters);
    // One thread, so that the caller's CPU time is all the decoding costs.
    if (code >= 0) decoder->codec_->thread_count = 1;
    if (code >= 0) code = avcodec_open2(decoder->codec_, codec, nullptr);
    if (code < 0) *error = AvError(code);
  }
  if (!error->empty()) {
    delete decoder;
    return nullptr;
  }
  decoder->time_base_ = av_q2d(stream->time_base);
  AVRational rate = stream->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
  decoder->frame_seconds_ =
      rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
  return decoder;
}

VideoDecoder::~VideoDecoder() {
  sws_freeContext(scaler_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
}

VideoDecoder::Result VideoDecoder::Next(double* seconds, std::string* error) {
  for (;;) {
    int code = avcodec_receive_frame(codec_, frame_);
    if (code == 0) {
      const int64_t pts = frame_->best_effort_timestamp;
      *seconds = pts == AV_NOPTS_VALUE ? 0 : pts * time_base_;
      return kFrame;
    }
    if (code == AVERROR_EOF) return kEnd;
    if (code != AVERROR(EAGAIN)) {
      *error = AvError(code);
      return kError;
    }
    if (draining_) return kEnd;
    code = av_read_frame(format_, packet_);
    if (code == AVERROR_EOF) {
      draining_ = true;
      code = avcodec_send_packet(codec_, nullptr);
    } else if (code >= 0) {
      if (packet_->stream_index == stream_) {
        code = avcodec_send_packet(codec_, packet_);
        // A damaged packet costs its frame, not the rest of the video.
        if (code == AVERROR_INVALIDDATA) code = 0;
      }
      av_packet_unref(packet_);
    }
    if (code < 0) {
      *error = AvError(code);
      return kError;
    }
  }
}

bool VideoDecoder::Convert(const FitBox& box, Placement* place,
                           std::vector<uint8_t>* rgb, std::string* error) {
  const AVRational aspect = frame_->sample_aspect_ratio;
  const double width = aspect.num > 0 && aspect.den > 0
                           ? frame_->width * av_q2d(aspect)
                           : frame_->width;
  *place = PlacePicture(width, frame_->height, box);
  const int w = place->x1 - place->x0, h = place->y1 - place->y0;
  scaler_ = sws_getCachedContext(
      scaler_, frame_->width, frame_->height, AVPixelFormat(frame_->format), w,
      h, AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) {
    *error = "cannot scale its frames";
    return false;
  }
  rgb->resize(size_t{3} * w * h);
  uint8_t* planes[4] = {rgb->data(), nullptr, nullptr, nullptr};
  int strides[4] = {3 * w, 0, 0, 0};
  sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes,
            strides);
  return true;
}

bool VideoDecoder::Rewind(std::string* error) {
  const int code = av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD);
  if (code < 0) {
    *error = AvError(code);
    return false;
  }
  avcodec_flush_buffers(codec_);
  draining_ = false;
  return true;
}

}  // namespace tools
