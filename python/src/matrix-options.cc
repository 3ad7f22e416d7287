#include "matrix-options.h"

namespace rgbmatrix_python {
namespace {
std::optional<std::string> Copied(const char* s) {
  if (s == nullptr) return std::nullopt;
  return std::string(s);
}

const char* Borrowed(const std::optional<std::string>& s) {
  return s ? s->c_str() : nullptr;
}
}  // namespace

MatrixOptions::MatrixOptions() {
  Assign(rgb_matrix::RGBMatrix::Options(), rgb_matrix::RuntimeOptions());
}

void MatrixOptions::Assign(const rgb_matrix::RGBMatrix::Options& m,
                           const rgb_matrix::RuntimeOptions& r) {
  matrix = m;
  runtime = r;
  hardware_mapping = Copied(m.hardware_mapping).value_or("");
  led_rgb_sequence = Copied(m.led_rgb_sequence).value_or("");
  pixel_mapper_config = Copied(m.pixel_mapper_config);
  panel_type = Copied(m.panel_type);
  drop_priv_user = Copied(r.drop_priv_user).value_or("");
  drop_priv_group = Copied(r.drop_priv_group).value_or("");
}

rgb_matrix::RGBMatrix::Options MatrixOptions::MatrixRecord() const {
  rgb_matrix::RGBMatrix::Options m = matrix;
  m.hardware_mapping = hardware_mapping.c_str();
  m.led_rgb_sequence = led_rgb_sequence.c_str();
  m.pixel_mapper_config = Borrowed(pixel_mapper_config);
  m.panel_type = Borrowed(panel_type);
  return m;
}

rgb_matrix::RuntimeOptions MatrixOptions::RuntimeRecord() const {
  rgb_matrix::RuntimeOptions r = runtime;
  r.drop_priv_user = drop_priv_user.c_str();
  r.drop_priv_group = drop_priv_group.c_str();
  return r;
}

std::string MatrixOptions::Problems() const {
  std::string problems;
  MatrixRecord().Validate(&problems);
  return problems;
}

}  // namespace rgbmatrix_python
