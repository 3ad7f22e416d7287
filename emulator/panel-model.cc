#include "panel-model.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <utility>

#include "chain-color-bits.h"
#include "multiplex-mappers-internal.h"

namespace rgb_matrix {
namespace emulator {
namespace {

using internal::HardwareMapping;

const HardwareMapping &FindWiring(const PanelConfig &config) {
  if (config.wiring != nullptr) return *config.wiring;
  const char *name = config.hardware_mapping;
  if (name == nullptr || *name == '\0') name = "regular";
  for (const HardwareMapping *m = internal::matrix_hardware_mappings;
       m->name != nullptr; ++m) {
    if (strcasecmp(m->name, name) == 0) return *m;
  }
  fprintf(stderr, "Panel model: no wiring named '%s'.\n", name);
  abort();
}

const PanelConfig &CheckedConfig(const PanelConfig &config) {
  if (config.rows < 4 || config.rows > 64 || config.rows % 2 != 0 ||
      config.cols < 1 || config.chain_length < 1 || config.parallel < 1 ||
      config.parallel > internal::kMaxParallelChains ||
      config.row_address_type < 0 || config.row_address_type > 4 ||
      config.multiplexing < 0 ||
      size_t(config.multiplexing) > internal::GetRegisteredMultiplexMappers().size()) {
    fprintf(stderr,
            "Panel model: cannot model %d rows, %d x %d columns, %d chains, "
            "row address type %d, multiplexing %d.\n",
            config.rows, config.cols, config.chain_length, config.parallel,
            config.row_address_type, config.multiplexing);
    abort();
  }
  return config;
}

// Bit r - 11 for each register r the chip needs before it lights up.
int NeededRegisters(const char *panel_type) {
  if (panel_type == nullptr) return 0;
  if (strncasecmp(panel_type, "fm6126", 6) == 0) return 0x6;  // 12, 13
  if (strncasecmp(panel_type, "fm6127", 6) == 0) return 0x7;  // 11, 12, 13
  return 0;
}

int ColourOf(char c, int otherwise) {
  switch (toupper(static_cast<unsigned char>(c))) {
    case 'R': return PanelImage::kRed;
    case 'G': return PanelImage::kGreen;
    case 'B': return PanelImage::kBlue;
  }
  return otherwise;
}

}  // namespace

PanelConfig PanelConfigFromOptions(const RGBMatrix::Options &options) {
  PanelConfig config;
  config.rows = options.rows;
  config.cols = options.cols;
  config.chain_length = options.chain_length;
  config.parallel = options.parallel;
  config.hardware_mapping = options.hardware_mapping;
  config.row_address_type = options.row_address_type;
  config.panel_type = options.panel_type;
  if (options.led_rgb_sequence != nullptr) {
    config.led_rgb_sequence = options.led_rgb_sequence;
  }
  config.inverse_colors = options.inverse_colors;
  config.multiplexing = options.multiplexing;
  return config;
}

PanelModel::PanelModel(const PanelConfig &config)
    : h_(FindWiring(CheckedConfig(config))),
      rows_(config.rows),
      double_rows_(config.rows / 2),
      columns_(config.cols * config.chain_length),
      parallel_(config.parallel),
      clock_(h_.clock),
      strobe_(h_.strobe),
      output_enable_(h_.output_enable),
      inverted_lines_(config.inverse_colors
                          ? internal::ColorBitsOfChains(h_, config.parallel)
                          : 0),
      needed_registers_(NeededRegisters(config.panel_type)),
      dark_until_configured_(config.dark_until_configured),
      row_driver_(config.row_address_type, config.rows / 2, h_),
      face_(config.multiplexing, columns_, rows_ * parallel_),
      control_lines_(h_.strobe | h_.output_enable | row_driver_.lines()),
      levels_(h_.output_enable),
      shift_(columns_, 0),
      latch_(columns_, inverted_lines_),
      registers_(static_cast<size_t>(parallel_) *
                 kLinesPerChain * kRegisters),
      output_enabled_(OutputEnabled(levels_)),
      selected_rows_(row_driver_.selected()) {
  for (int k = 0; k < internal::kMaxParallelChains; ++k) {
    const internal::ChainColorLines l = internal::GetChainColorLines(h_, k);
    const gpio_bits_t lines[kLinesPerChain] = {l.r1, l.g1, l.b1,
                                               l.r2, l.g2, l.b2};
    std::copy(lines, lines + kLinesPerChain, chain_lines_[k]);
    chain_bits_[k] = internal::ColorBitsOfChains(h_, k + 1) &
                     ~internal::ColorBitsOfChains(h_, k);
  }
  const char *seq = config.led_rgb_sequence ? config.led_rgb_sequence : "RGB";
  for (int i = 0; i < 3; ++i) {
    const int colour = (seq[0] && seq[1] && seq[2]) ? ColourOf(seq[i], i) : i;
    line_colour_[i] = line_colour_[i + 3] = colour;
  }
  UpdateDarkness();
  current_.Resize(columns_, rows_ * parallel_);
  last_frame_.Resize(width(), height());
}

void PanelModel::OnControlChange(gpio_bits_t before, gpio_bits_t now,
                                 uint64_t time_ns) {
  Integrate(time_ns);
  const gpio_bits_t changed = before ^ now;
  if ((changed & row_driver_.lines()) != 0) {
    row_driver_.Update(before, now);
    selected_rows_ = row_driver_.selected();
  }
  if ((changed & strobe_) != 0) {
    const bool high = IsHigh(now, strobe_);
    if (high && !strobe_high_) {
      strobe_clocks_ = 0;
    } else if (!high && strobe_high_) {
      OnStrobeFall();
    }
    strobe_high_ = high;
  }
  const bool enabled = OutputEnabled(now);
  if (enabled != output_enabled_) {
    output_enabled_ = enabled;
    if (enabled) OnOutputEnabled();
  }
}

void PanelModel::OnStrobeFall() {
  const int reg = strobe_clocks_ + 1;
  if (needed_registers_ != 0 && reg >= kFirstRegister &&
      reg < kFirstRegister + kRegisters) {
    WriteRegister(reg);
  } else {
    Latch();
  }
}

void PanelModel::Latch() {
  for (int x = 0; x < columns_; ++x) latch_[x] = ShiftedAt(x) ^ inverted_lines_;
}

void PanelModel::WriteRegister(int reg) {
  for (int k = 0; k < parallel_; ++k) {
    for (int j = 0; j < kLinesPerChain; ++j) {
      const gpio_bits_t line = chain_lines_[k][j];
      if (line == 0) continue;
      uint16_t bits = 0;
      for (int x = 0; x < 16 && x < columns_; ++x) {
        if (ShiftedAt(x) & line) bits |= 1u << x;
      }
      ChipRegister &r = registers_[RegisterIndex(k, j, reg)];
      r.written = true;
      r.bits = bits;
    }
  }
  UpdateDarkness();
}

bool PanelModel::ChainConfigured(int chain) const {
  for (int j = 0; j < kLinesPerChain; ++j) {
    if (chain_lines_[chain][j] == 0) continue;
    for (int r = 0; r < kRegisters; ++r) {
      if ((needed_registers_ & (1 << r)) &&
          !registers_[RegisterIndex(chain, j, kFirstRegister + r)].written) {
        return false;
      }
    }
  }
  return true;
}

void PanelModel::UpdateDarkness() {
  for (int k = 0; k < parallel_; ++k) {
    chain_dark_[k] = dark_until_configured_ && !ChainConfigured(k);
  }
}

bool PanelModel::configured() const {
  for (int k = 0; k < parallel_; ++k) {
    if (!ChainConfigured(k)) return false;
  }
  return true;
}

std::string PanelModel::ConfigRegister(int chain, int line, int reg) const {
  if (chain < 0 || chain >= parallel_ || line < 0 ||
      line >= kLinesPerChain || reg < kFirstRegister ||
      reg >= kFirstRegister + kRegisters) {
    return "";
  }
  const ChipRegister &r = registers_[RegisterIndex(chain, line, reg)];
  if (!r.written) return "";
  std::string bits;
  for (int x = 0; x < 16 && x < columns_; ++x) {
    bits += (r.bits >> x & 1) ? '1' : '0';
  }
  return bits;
}

void PanelModel::Integrate(uint64_t time_ns) {
  if (time_ns <= integrated_until_) return;
  const uint64_t dt = time_ns - integrated_until_;
  integrated_until_ = time_ns;
  if (!output_enabled_) return;
  const size_t row_stride = static_cast<size_t>(columns_) * 3;
  for (uint32_t rows = selected_rows_; rows != 0; rows &= rows - 1) {
    const int r = __builtin_ctz(rows);
    for (int k = 0; k < parallel_; ++k) {
      const int upper = k * rows_ + r;
      const int lower = upper + double_rows_;
      current_.row_time[upper] += dt;
      current_.row_time[lower] += dt;
      if (chain_dark_[k]) continue;
      uint64_t *light[2] = {&current_.light[upper * row_stride],
                            &current_.light[lower * row_stride]};
      const gpio_bits_t *lines = chain_lines_[k];
      const gpio_bits_t chain_bits = chain_bits_[k];
      for (int x = 0; x < columns_; ++x) {
        const gpio_bits_t w = latch_[x];
        if ((w & chain_bits) == 0) continue;
        // Without branches: picture data is as good as random to a predictor.
        for (int j = 0; j < kLinesPerChain; ++j) {
          const uint64_t lit = (w & lines[j]) != 0;
          light[j / 3][x * 3 + line_colour_[j]] += dt & (0 - lit);
        }
      }
    }
  }
}

// Whatever was lit first (after bring-up a direct-select panel has every
// row selected at once), a frame is over when rows already lit in it come
// back after others.
void PanelModel::OnOutputEnabled() {
  const uint32_t rows = selected_rows_;
  if (rows == 0) return;
  if (rows != last_lit_rows_ && (rows & frame_rows_lit_) == rows) {
    CompleteFrame();
  }
  frame_rows_lit_ |= rows;
  last_lit_rows_ = rows;
}

void PanelModel::EndFrame(uint64_t time_ns) {
  Integrate(time_ns);
  CompleteFrame();
}

void PanelModel::CompleteFrame() {
  if (face_.identity()) {
    std::swap(current_, last_frame_);
  } else {
    face_.Show(current_, &last_frame_);
  }
  current_.Clear();
  ++frames_completed_;
  frame_rows_lit_ = 0;
  if (listener_) listener_(last_frame_);
}

}  // namespace emulator
}  // namespace rgb_matrix
