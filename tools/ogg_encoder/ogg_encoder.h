// Ogg Vorbis from samples in memory, for the sound generator and for the tests' sound files.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

// frames frames of channels channels at rate Hz; sample(frame, channel) gives each sample, cut
// to -1..1. quality is libvorbis's VBR quality (-0.1 .. 1.0); the stream's serial number is the
// caller's, so that the same samples always give the same bytes. "" for a format the encoder
// does not take.
std::string encode_ogg(int channels, int rate, size_t frames,
                       const std::function<float(size_t frame, int channel)>& sample,
                       float quality = 0.4f, int serial = 1);
