// The sound device: Web Audio at 44100 Hz stereo, its samples pulled from the kit's mixer by an
// audio worklet (or a script processor where there are none). Browsers let a page make sound only
// after a gesture, so the audio context is made at the first key press; until it runs, the mixer is
// moved on silently with the page's clock, and the sounds stay in time with the picture.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "backend.h"
#include "web/web_backend.h"

namespace kit {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

bool device_open = false;
bool context_made = false;
bool running = false;      // the audio context plays, and pulls samples
bool paused = false;       // held while the page is hidden: the mixer does not move on
double silent_since = 0;   // page time the silent clock counts from
uint64_t silent_done = 0;  // frames skipped since then
std::vector<int16_t> block;

// clang-format off
EM_JS(int, kit_web_audio_available, (), {
    return (window.AudioContext || window.webkitAudioContext) ? 1 : 0;
});

// Makes the context and its node, to play now or once the browser allows it: 1 made, 0 refused
// (silent for good), -1 not yet (a key such as Escape, which does not count as a gesture). The
// node is an audio worklet (pages/kit-feed.js) that asks for blocks through its port, or a
// script processor where the browser has no worklets; the mixer runs when it is connected.
EM_JS(int, kit_web_audio_start, (int rate, int channels), {
    if (navigator.userActivation && !navigator.userActivation.isActive) return -1;
    const Context = window.AudioContext || window.webkitAudioContext;
    let context;
    try {
        context = new Context({sampleRate: rate});
    } catch (e) {
        console.warn('no sound: the browser offers no ' + rate + ' Hz audio (' + e.message + ')');
        return 0;
    }
    const audio = Module.kitAudio = {context: context, node: null};
    const stats = Module.kitStats || {};
    const running = () => _kit_web_sound_running(context.state === 'running' && audio.node ? 1 : 0);
    // Where the mixer's next frames are in HEAP16, or -1 once the program has ended.
    const mix = (frames) => {
        try {
            return _kit_web_mix(frames) >> 1;
        } catch (e) {
            if (audio.node) audio.node.disconnect();
            return -1;
        }
    };
    const connect = (node) => {
        if (Module.kitAudio !== audio) return;  // closed meanwhile
        audio.node = node;
        node.connect(context.destination);
        running();
    };
    const scriptProcessor = () => {
        const node = context.createScriptProcessor(1024, 0, channels);
        node.onaudioprocess = (event) => {
            const out = event.outputBuffer;
            const frames = out.length;
            const at = mix(frames);
            if (at < 0) return;
            for (let c = 0; c < channels; ++c) {
                const data = out.getChannelData(c);
                for (let i = 0, k = at + c; i < frames; ++i, k += channels) data[i] = HEAP16[k] / 32768;
            }
            stats.soundBlocks++;
        };
        connect(node);
    };
    const worklet = () => {
        const node = new AudioWorkletNode(context, 'kit-feed',
                                          {numberOfInputs: 0, outputChannelCount: [channels]});
        node.port.onmessage = (event) => {
            const asked = event.data;
            if (asked.short) stats.soundShort = (stats.soundShort || 0) + asked.short;
            if (!asked.need) return;
            const at = mix(asked.need);
            if (at < 0) return;
            const block = new Float32Array(asked.need * channels);
            for (let i = 0; i < block.length; ++i) block[i] = HEAP16[at + i] / 32768;
            node.port.postMessage(block, [block.buffer]);
            stats.soundBlocks++;
        };
        connect(node);
    };
    context.onstatechange = running;
    if (context.audioWorklet && window.AudioWorkletNode) {
        context.audioWorklet.addModule(new URL('../kit-feed.js', document.baseURI).href)
            .then(worklet, scriptProcessor);
    } else {
        scriptProcessor();
    }
    if (context.state !== 'running') context.resume().catch(() => {});
    return 1;
});

EM_JS(void, kit_web_audio_resume, (), {
    const audio = Module.kitAudio;
    if (audio && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
});

EM_JS(void, kit_web_audio_suspend, (int suspend), {
    const audio = Module.kitAudio;
    if (!audio) return;
    (suspend ? audio.context.suspend() : audio.context.resume()).catch(() => {});
});

EM_JS(void, kit_web_audio_close, (), {
    const audio = Module.kitAudio;
    if (!audio) return;
    if (audio.node) audio.node.disconnect();
    audio.context.onstatechange = null;
    audio.context.close().catch(() => {});
    Module.kitAudio = null;
});
// clang-format on

void restart_silent_clock() {
    silent_since = detail::web_now();
    silent_done = 0;
}

}  // namespace

// Called by the node for each block it plays: the mixer's next frames, interleaved.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* kit_web_mix(int frames) {
    block.assign(size_t(frames > 0 ? frames : 0) * kChannels, 0);
    if (device_open && frames > 0) detail::mix_sound(block.data(), size_t(frames));
    return block.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_sound_running(int now_running) {
    if (running && !now_running) restart_silent_clock();
    running = now_running != 0;
}

namespace detail {

void web_sound_gesture() {
    if (!device_open) return;
    if (context_made) {
        kit_web_audio_resume();
        return;
    }
    // Refused, the mixer goes on silently, on the clock, to the end.
    context_made = kit_web_audio_start(kRate, kChannels) >= 0;
}

void web_sound_pause(bool pause) {
    if (!device_open || pause == paused) return;
    paused = pause;
    kit_web_audio_suspend(pause ? 1 : 0);
    if (!pause) restart_silent_clock();
}

void web_sound_keep_time() {
    if (!device_open || running || paused) return;
    uint64_t due = uint64_t((web_now() - silent_since) * kRate / 1000.0);
    if (due > silent_done) {
        skip_sound(size_t(due - silent_done));
        silent_done = due;
    }
}

}  // namespace detail

namespace backend {

bool open_sound(int* rate, int* channels) {
    if (!kit_web_audio_available()) return false;
    *rate = kRate;
    *channels = kChannels;
    device_open = true;
    running = false;
    restart_silent_clock();
    return true;
}

void close_sound() {
    kit_web_audio_close();
    device_open = false;
    context_made = false;
    running = false;
}

// The game's thread and the node's pulls take turns on the page's one thread.
void lock_sound(bool /*locked*/) {}

void sound_called(AudioCall, const std::string&, Channel, double) {}  // the device is heard

}  // namespace backend

}  // namespace kit
