// The kit's sound in an audio worklet: plays the blocks of interleaved stereo samples the page
// sends through the port, and asks for more while less than queue_frames are waiting or asked
// for. Frames it had to fill with silence after the first block are reported as short.
'use strict';

const queue_frames = 2048;  // about 46 ms at 44100 Hz: enough for a busy page to answer in time
const ask_frames = 512;

class KitFeed extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.at = 0;       // the next sample in blocks[0]
    this.waiting = 0;  // frames received, not played yet
    this.asked = 0;    // frames asked for, not received yet
    this.started = false;
    this.port.onmessage = (event) => {
      const frames = event.data.length / 2;
      this.blocks.push(event.data);
      this.waiting += frames;
      this.asked = Math.max(0, this.asked - frames);
      this.started = true;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    let short = 0;
    for (let i = 0; i < left.length; ++i) {
      const block = this.blocks[0];
      if (!block) {
        left[i] = right[i] = 0;
        short++;
        continue;
      }
      left[i] = block[this.at];
      right[i] = block[this.at + 1];
      this.at += 2;
      if (this.at >= block.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    this.waiting = Math.max(0, this.waiting - (left.length - short));
    const message = {};
    if (short && this.started) message.short = short;
    if (this.waiting + this.asked < queue_frames) {
      message.need = ask_frames;
      this.asked += ask_frames;
    }
    if (message.need || message.short) this.port.postMessage(message);
    return true;
  }
}

registerProcessor('kit-feed', KitFeed);
