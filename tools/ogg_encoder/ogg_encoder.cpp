/*
 * Encodes samples fetched through a callback into a complete Ogg Vorbis stream held in a string.
 * Header packets go out first, then the samples pass in chunks through libvorbis, whose packets
 * are gathered into Ogg pages and appended to the output.
 */
#include "ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

static void add_page(std::string& out, const ogg_page& page) {
    // The page only points into the stream's own buffers, so its bytes are copied before the next
    // libogg call can reuse them.
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

std::string encode_ogg(int channels, int rate, size_t frames,
                       const std::function<float(size_t frame, int channel)>& sample, float quality,
                       int serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // On failure only vi has been set up, so it alone is cleared.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    std::string out;
    ogg_page page;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&vd, &vc, &header, &header_comment, &header_code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &header_comment);
    ogg_stream_packetin(&os, &header_code);
    // The headers sit on pages of their own, so audio starts on a fresh page.
    while (ogg_stream_flush(&os, &page) != 0) add_page(out, page);

    // Takes out every block that is ready. It has to run after each vorbis_analysis_wrote, and may
    // yield nothing until enough samples have gathered.
    auto drain = [&]() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) add_page(out, page);
            }
        }
    };
    const size_t chunk = 1024;
    for (size_t at = 0; at < frames; at += chunk) {
        // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
        const int n = static_cast<int>(std::min(chunk, frames - at));
        float** buffer = vorbis_analysis_buffer(&vd, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer[c][i] = std::clamp(sample(at + static_cast<size_t>(i), c), -1.0f, 1.0f);
        vorbis_analysis_wrote(&vd, n);
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);  // end of stream
    drain();
    while (ogg_stream_flush(&os, &page) != 0) add_page(out, page);

    // Torn down in reverse order of setup, as the block uses vd and vd uses vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
