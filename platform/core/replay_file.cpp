// Replay files: a fixed header, then the recorded streams as variable-length numbers, then a
// CRC-32 of everything before it (docs/replay-format.md).
#include "core/replay_file.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "kit/stream.h"

namespace kit::detail {

namespace {

constexpr unsigned char kMagic[8] = {0x8B, 'R', 'P', 'L', '\r', '\n', 0x1A, '\n'};
// The sum of the fields write_replay puts before the body: 8 + 16 + 2 + 16 + 8 + 8, four times 4,
// 1, then four times 4. A changed field must change this too.
constexpr size_t kHeaderSize = 91;
constexpr size_t kClockLimit = 1u << 23;  // readings: 32 MiB at most, whatever a file claims

// The keys a run uses most are few: the first seven to come each get a number of three bits, the
// rest (and any change in the middle of a frame) are written out whole.
constexpr int kExplicit = 7;
// The table is not stored in the file: writer and reader each build it as they go, so both must
// call add at the same point for every key.
struct KeyTable {
    std::vector<uint8_t> keys;
    int find(uint8_t key) const {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return int(i);
        return -1;
    }
    void add(uint8_t key) {
        // Numbers 0 to 6 are given out and never reassigned; 7 stays free as the mark of a key
        // written whole.
        if (find(key) < 0 && keys.size() < kExplicit) keys.push_back(key);
    }
};

// --- writing ---

void put_le(std::string& out, uint64_t v, int bytes) {
    // The lowest byte goes first: 0x1234 in two bytes is 34 12.
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 255));
}

void put_text(std::string& out, const std::string& text) {
    // Longer text is cut to 15 bytes, so at least one zero byte always follows it; Reader::text
    // refuses a field without one.
    std::string field = text.substr(0, kReplayNameSize - 1);
    field.resize(kReplayNameSize, '\0');
    out += field;
}

void put_varint(std::string& out, uint64_t v) {
    // Seven bits a byte, lowest first, the top bit meaning more follows: 300 becomes AC 02. Zero
    // still takes one byte.
    while (v >= 0x80) {
        out.push_back(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

uint64_t zigzag(int64_t v) {
    // Puts the sign in the lowest bit, so small steps stay short either way: 0, -1, 1, -2 become
    // 0, 1, 2, 3.
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}

// The clock: a run of readings that each moved on as the one three before did (the 16, 17, 17
// ms of the frames), as one even number, twice the run's length; any other reading as an odd
// one, holding its signed step from the reading before.
void put_clock(std::string& out, const std::vector<uint32_t>& clock) {
    // Readings 16, 33, 50, 66, 83, 100 have the steps 16, 17, 17, 16, 17, 17: the first three are
    // written as 65, 69, 69, and the rest as one run of three, the number 6.
    std::vector<int32_t> steps;
    size_t run = 0;
    auto end_run = [&] {
        if (run) put_varint(out, uint64_t(run) << 1);
        run = 0;
    };
    uint32_t last = 0;
    for (uint32_t reading : clock) {
        // Unsigned subtraction wraps, so a clock that passes its 32-bit limit still gives a small
        // step.
        int32_t step = int32_t(reading - last);
        last = reading;
        if (steps.size() >= 3 && step == steps[steps.size() - 3]) {
            ++run;
        } else {
            // The pending run comes before this reading, so it has to be written first.
            end_run();
            put_varint(out, (zigzag(step) << 1) | 1);
        }
        // Steps inside a run are noted too, because read_clock looks three back over all of them.
        steps.push_back(step);
    }
    end_run();
}

// --- reading ---

struct Reader {
    // Only a reference: the string must outlive the reader.
    const std::string& bytes;
    size_t at;
    size_t end;
    // Once false it stays so. fail also moves at to the end, so later reads return 0 or empty
    // text, and a caller may read many fields and test once.
    bool ok = true;

    uint64_t le(int count) {
        // at never exceeds end, so the subtraction cannot wrap, as adding a count to at might.
        if (end - at < size_t(count)) return fail();
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
        at += count;
        return v;
    }
    uint64_t varint(int max_bytes) {
        uint64_t v = 0;
        for (int i = 0; i < max_bytes; ++i) {
            if (at >= end) return fail();
            uint8_t b = uint8_t(bytes[at++]);
            v |= uint64_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    uint32_t u32() { return uint32_t(varint(5)); }
    std::string text() {
        if (end - at < kReplayNameSize) return fail(), "";
        std::string field = bytes.substr(at, kReplayNameSize);
        at += kReplayNameSize;
        size_t nul = field.find('\0');
        if (nul == std::string::npos) ok = false;  // the last byte is always a terminator
        field.resize(nul == std::string::npos ? 0 : nul);
        return field;
    }
    uint64_t fail() {
        ok = false;
        at = end;
        return 0;
    }
};

int64_t unzigzag(uint64_t v) {
    // The reverse of zigzag: 3 gives 1 ^ -1, which is -2.
    return int64_t(v >> 1) ^ -int64_t(v & 1);
}

bool plain_text(const std::string& text) {
    // Printable ASCII without spaces; these names go into messages and the line printed at the
    // end.
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

bool read_clock(Reader& in, std::vector<uint32_t>* clock) {
    uint64_t count = in.varint(5);
    // Checked before anything is expanded: a run of a few bytes can stand for millions of
    // readings, so the file's size is no bound here.
    if (!in.ok || count > kClockLimit) return false;
    std::vector<int32_t> steps;
    uint32_t last = 0;
    while (clock->size() < count) {
        uint64_t token = in.varint(6);
        // put_clock never writes an empty run, so 0 is damage.
        if (!in.ok || token == 0) return false;
        if (token & 1) {
            int64_t step = unzigzag(token >> 1);
            if (step < INT32_MIN || step > INT32_MAX) return false;
            steps.push_back(int32_t(step));
            last += uint32_t(int32_t(step));
            clock->push_back(last);
            continue;
        }
        uint64_t run = token >> 1;
        // A run may not pass the promised count, and it needs three earlier steps to copy from.
        if (run > count - clock->size() || steps.size() < 3) return false;
        for (uint64_t i = 0; i < run; ++i) {
            // Looked up anew for each reading, so the pattern goes round: after 16, 17, 17 a run
            // of four gives 16, 17, 17, 16.
            int32_t step = steps[steps.size() - 3];
            steps.push_back(step);
            last += uint32_t(step);
            clock->push_back(last);
        }
    }
    return true;
}

// The parts are read in write_replay's order, and the header must be filled in already, since keys
// and checksums are held against r->end.
bool read_body(Reader& in, ReplayFile* r, std::string* why) {
    uint64_t keys = in.varint(5);
    // Each key takes a byte at least.
    if (!in.ok || keys > in.end - in.at) return *why = "its key list runs past its end", false;
    r->keys.reserve(keys);
    ReplaySpot spot;
    KeyTable table;
    for (uint64_t i = 0; i < keys; ++i) {
        // A frame step of 32 bits and the four low bits make 36, which fit in six bytes of seven.
        uint64_t head = in.varint(6);
        ReplayKey key;
        // Summed in 64 bits, so a step past the 32-bit range is refused below and does not wrap to
        // an early frame.
        uint64_t frame = spot.frame + (head >> 4);
        int slot = int((head >> 1) & 7);
        key.down = head & 1;
        uint32_t call = 0;
        if (slot == kExplicit) {
            key.key = uint8_t(in.le(1));
            call = in.u32();
            table.add(key.key);
        } else if (slot < int(table.keys.size())) {
            key.key = table.keys[slot];
        } else {
            return *why = "its key list is damaged", false;
        }
        // Equal spots are allowed, as one input call can bring several changes; only a step back
        // is refused.
        if (!in.ok || frame > UINT32_MAX || (frame == spot.frame && call < spot.call))
            return *why = "its key list is out of order", false;
        spot = {uint32_t(frame), call};
        key.spot = spot;
        if (key.key == 0 && key.down) return *why = "its key list is damaged", false;
        r->keys.push_back(key);
    }
    // The keys are in order by now, so testing the last one covers them all.
    if (!r->keys.empty() && r->end < r->keys.back().spot)
        return *why = "it holds keys after its end", false;
    if (!read_clock(in, &r->clock)) return *why = "its clock readings are damaged", false;
    uint64_t values = in.varint(5);
    if (!in.ok || values > in.end - in.at) return *why = "its values run past its end", false;
    for (uint64_t i = 0; i < values; ++i) {
        int64_t v = unzigzag(in.varint(10));
        // Goes on with zeros after a failure; the test after the checksum count then refuses the
        // file.
        if (v < INT32_MIN || v > INT32_MAX) in.fail();
        r->values.push_back(int32_t(v));
    }
    uint64_t checks = in.varint(5);
    // Dividing what is left by 4 bounds the count without a multiplication that could overflow.
    if (!in.ok || checks > (in.end - in.at) / 4 || checks > r->end.frame / 60)
        return *why = "its checksums run past its end", false;
    for (uint64_t i = 0; i < checks; ++i) r->checks.push_back(uint32_t(in.le(4)));
    if (!in.ok) return *why = "it is damaged", false;
    if (in.at != in.end) return *why = "it holds more than its parts", false;
    return true;
}

}  // namespace

std::string write_replay(const ReplayFile& r) {
    std::string body;
    put_varint(body, r.keys.size());
    ReplaySpot spot;
    KeyTable table;
    for (const ReplayKey& key : r.keys) {
        // Needs the keys in order of their spots: the difference is unsigned, and a step back
        // would wrap to a huge one.
        uint64_t frames = key.spot.frame - spot.frame;
        // The short form has no place for a call number, so a key not at call 0 is written whole
        // even when the table holds it.
        int slot = key.spot.call == 0 ? table.find(key.key) : -1;
        // Five frames on, slot 2, pressed: 80 + 4 + 1 = 85. A short-form key up to seven frames
        // after the one before takes a single byte.
        put_varint(body, (frames << 4) | (uint64_t(slot < 0 ? kExplicit : slot) << 1) |
                             (key.down ? 1 : 0));
        if (slot < 0) {
            body.push_back(char(key.key));
            put_varint(body, key.spot.call);
            table.add(key.key);
        }
        spot = key.spot;
    }
    put_varint(body, r.clock.size());
    put_clock(body, r.clock);
    put_varint(body, r.values.size());
    for (int32_t v : r.values) put_varint(body, zigzag(v));
    put_varint(body, r.checks.size());
    for (uint32_t c : r.checks) put_le(body, c, 4);

    std::string out(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
    put_text(out, r.game);
    put_le(out, kReplayFormat, 2);
    put_text(out, r.game_version);
    put_le(out, r.data_hash, 8);
    put_le(out, uint64_t(r.date), 8);
    put_le(out, r.game_number, 4);
    put_le(out, r.game_start, 4);
    put_le(out, r.end.frame, 4);
    put_le(out, r.end.call, 4);
    put_le(out, uint8_t(r.end_kind), 1);
    // A negative score keeps its 32-bit pattern, which read_replay casts back to signed.
    put_le(out, uint32_t(r.score), 4);
    put_le(out, uint32_t(r.wave), 4);
    put_le(out, r.checksum, 4);
    put_le(out, body.size(), 4);
    out += body;
    // Added last, as it covers everything before it, the magic bytes included.
    put_le(out, replay_check_sum(out, out.size()), 4);
    return out;
}

bool read_replay(const std::string& bytes, ReplayFile* replay, std::string* why) {
    *replay = ReplayFile{};
    why->clear();
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return *why = "it is not a replay", false;
    if (bytes.size() > kReplayFileLimit) return *why = "it is too large for a replay", false;
    if (bytes.size() < kHeaderSize + 4) return *why = "it is cut short", false;
    Reader head{bytes, sizeof kMagic, kHeaderSize};
    ReplayFile& r = *replay;
    r.game = head.text();
    uint64_t format = head.le(2);
    // Judged before the later fields and the check sum, so a file of another format is named as
    // such and not called damaged.
    if (format > kReplayFormat || format == 0)
        return *why = "its format " + std::to_string(format) + " is not " +
                      std::to_string(kReplayFormat) + ", the one this program reads",
               false;
    r.game_version = head.text();
    r.data_hash = head.le(8);
    r.date = int64_t(head.le(8));
    r.game_number = uint32_t(head.le(4));
    r.game_start = uint32_t(head.le(4));
    r.end.frame = uint32_t(head.le(4));
    r.end.call = uint32_t(head.le(4));
    uint64_t kind = head.le(1);
    r.score = int32_t(uint32_t(head.le(4)));
    r.wave = int32_t(uint32_t(head.le(4)));
    r.checksum = uint32_t(head.le(4));
    uint64_t body = head.le(4);
    if (!head.ok || !plain_text(r.game) || !plain_text(r.game_version))
        return *why = "its header is damaged", false;
    // A file of 200 bytes must claim a body of 105, after 91 of header and 4 of check sum.
    if (body != bytes.size() - kHeaderSize - 4) return *why = "it is cut short", false;
    Reader tail{bytes, bytes.size() - 4, bytes.size()};
    if (uint32_t(tail.le(4)) != replay_check_sum(bytes, bytes.size() - 4))
        return *why = "it is damaged (its check sum does not match)", false;
    if (kind > 1 || r.game_number == 0 || r.game_start > r.end.frame)
        return *why = "its header is damaged", false;
    // kind is known to be 0 or 1 here, the two values ReplayEnd has.
    r.end_kind = ReplayEnd(kind);
    Reader in{bytes, kHeaderSize, bytes.size() - 4};
    if (!read_body(in, &r, why)) {
        *why = why->empty() ? "it is damaged" : *why;
        std::string keep = *why;
        *replay = ReplayFile{};
        *why = keep;
        return false;
    }
    return true;
}

uint32_t replay_check_sum(const std::string& bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= uint8_t(bytes[i]);
        // 0u - (crc & 1) is all ones or zero, so the polynomial is mixed in just when the bit
        // shifted out was 1. No bytes at all give 0.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint64_t replay_data_hash(const std::vector<std::string>& files) {
    uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&hash](const std::string& bytes) {
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 0x100000001B3ull;
        }
    };
    for (const std::string& name : files) {
        mix(name);
        // Ends the name, so its last letters cannot pass for the start of what follows.
        mix(std::string(1, '\0'));
        std::optional<std::string> bytes = read_file(name);
        // An empty file still adds its eight length bytes, so it hashes differently from one that
        // cannot be read.
        if (!bytes) continue;
        std::string length;
        put_le(length, bytes->size(), 8);
        mix(length);
        mix(*bytes);
    }
    return hash;
}

}  // namespace kit::detail
