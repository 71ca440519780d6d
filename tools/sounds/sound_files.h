// Writers for the two shipped formats: 16-bit PCM WAV (Gridsiege) and Ogg Vorbis (Glyphraid).
#pragma once
#include <string>

#include "synth.h"

namespace snd {

// Mono, 16 bits, kRate; samples are clamped to full scale and rounded. False when the file
// cannot be written.
bool write_wav(const std::string& path, const Mono& x);

// Highest peak a decoded Ogg file may reach, in dBFS.
constexpr double kOggDecodedCeilingDb = -1.3;

// Ogg Vorbis at the given VBR quality (-0.1 .. 1.0), turned down where decoding would peak
// above kOggDecodedCeilingDb. The stream serial number is fixed by the caller so that the same
// samples always give the same bytes.
bool write_ogg(const std::string& path, const Mono& x, float quality, int serial);
bool write_ogg(const std::string& path, const Stereo& x, float quality, int serial);

}  // namespace snd
