// Gridsiege's balance tool: scripted players of three kinds play the real game headlessly on a
// data folder, and it prints per kind how far they get.
//
//   gridsiege_balance DATA_DIR [-n GAMES] [-j JOBS] [-p PLAYER] [-v]
//
// DATA_DIR holds l.txt, c.txt and the m.txt to try (gridsiege/data, or a copy with another
// m.txt; the sounds are not needed). Each kind plays GAMES games (default 12), game i starting
// at point i x 1,000,000 of the random sequence; JOBS games run at once, each in a child
// process (default: one per core). -p (repeatable) plays only the kinds named, -v lists every
// game.
//
// A game ends when the gun is destroyed, when wave 99 is cleared, after 60 minutes of play, when
// the gun is disarmed (no weapon in any slot, none falling and no shot in flight: no wave can be
// cleared any more, so the final wave is known), or when no wave was cleared for 3 minutes of
// play: a stall, which is reported with the speed of the fastest monster left. The exit status
// is 3 when a game stalled.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "game_run.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "player.h"
#include "tables.h"

int game_main();

namespace {

constexpr int kFps = 60;
constexpr int kLastWave = 99;                // the table's last line; the game then starts over
constexpr int kStallFrames = 3 * 60 * kFps;  // no wave cleared for this long is a stall
constexpr int kMaxFrames = 60 * 60 * kFps;   // the longest game played

enum Outcome { Destroyed, AllCleared, Disarmed, Stalled, TimeUp };
const char* const kOutcomes[] = {"destroyed", "cleared wave 99", "disarmed", "STALLED", "time up"};

struct Game {
    int profile = 0;
    int index = 0;
    int wave = 0;     // the wave being played when the game ended (99 when all were cleared)
    int frames = 0;   // frames of play
    int noammo = 0;   // frames that ended with no ammunition
    int longest = 0;  // frames of the longest wave
    Outcome outcome = Destroyed;
    double speed = 0;  // at a stall: the fastest monster's speed, cells a frame
};

// The generator's state n steps after its initial 4660: 4660 x 48271^n mod (2^31 - 1).
int sequence_point(uint64_t n) {
    const uint64_t m = 2147483647;
    uint64_t s = 4660, a = 48271;
    for (; n > 0; n >>= 1, a = a * a % m)
        if (n & 1) s = s * a % m;
    return static_cast<int>(s);
}

// No weapon in any slot, none falling to be caught, and no shot of the gun's in flight.
bool disarmed() {
    for (const std::string& s : slots)
        if (s != "_") return false;
    for (const auto& t : ticles.to_vector()) {
        if (t->dmg <= 0) continue;
        if (t->yd <= 0 || t->ch == "A" || t->ch == "R" || t->ch == "X") return false;
    }
    return true;
}

Game play(const std::string& folder, int profile, int index) {
    Game g;
    g.profile = profile;
    g.index = index;
    Player player(kProfiles[profile], 1000u + static_cast<unsigned>(index));
    int started = 0;  // frame in which the current wave started
    // Frame 0 shows the title; Enter, held from frame 1 on, starts the game.
    kit::headless::hold(1, kit::KEY_ENTER, 1);
    GameRun game(game_main, folder);
    game.each_frame([&](int f) {
        if (f == 0) {
            kit::seed_random(sequence_point(uint64_t(index) * 1000000));
            return;
        }
        g.frames = f;
        if (ammo <= 0) ++g.noammo;
        if (wave != g.wave) {
            g.wave = wave;
            started = f;
        }
        g.longest = std::max(g.longest, f - started);
        bool end = true;
        if (gameover) {
            g.outcome = Destroyed;
        } else if (wave > kLastWave) {
            g.outcome = AllCleared;
            g.wave = kLastWave;
        } else if (disarmed()) {
            g.outcome = Disarmed;
        } else if (f - started >= kStallFrames) {
            g.outcome = Stalled;
            for (const auto& m : mons.to_vector())
                g.speed = std::max(g.speed, std::hypot(double(m->xd), double(m->yd)));
        } else if (f >= kMaxFrames) {
            g.outcome = TimeUp;
        } else {
            end = false;
            player.decide(f + 1);
        }
        if (end) kit::headless::stop();
    });
    game.expect(Ends::WhenHooked);
    game.sound_device = false;
    game.run(kMaxFrames + 10);
    if (!game.problems().empty())
        std::fprintf(stderr, "gridsiege_balance: game %d did not run as scripted:%s\n", index,
                     game.problems().c_str());
    return g;
}

// Plays the games, jobs at a time, each in a child process that reports through a pipe.
std::vector<Game> play_all(const std::string& folder, const std::vector<int>& profiles, int games,
                           int jobs) {
    std::vector<Game> done;
    std::map<pid_t, int> running;  // child -> read end of its pipe
    int total = static_cast<int>(profiles.size()) * games;
    for (int next = 0; next < total || !running.empty();) {
        if (next < total && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) std::exit(1);
            std::fflush(stdout);
            pid_t pid = fork();
            if (pid < 0) std::exit(1);
            if (pid == 0) {
                close(fds[0]);
                Game g = play(folder, profiles[next / games], next % games);
                bool ok = write(fds[1], &g, sizeof g) == static_cast<ssize_t>(sizeof g);
                std::fflush(stdout);
                _exit(ok ? 0 : 1);
            }
            close(fds[1]);
            running[pid] = fds[0];
            ++next;
            continue;
        }
        int status = 0;
        pid_t pid = wait(&status);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        Game g;
        if (read(it->second, &g, sizeof g) != static_cast<ssize_t>(sizeof g)) {
            std::fprintf(stderr, "gridsiege_balance: a game process failed (status %d)\n", status);
            std::exit(1);
        }
        close(it->second);
        running.erase(it);
        done.push_back(g);
    }
    std::sort(done.begin(), done.end(), [](const Game& a, const Game& b) {
        return a.profile != b.profile ? a.profile < b.profile : a.index < b.index;
    });
    return done;
}

double median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// One line per kind: final waves, seconds per wave cleared, the longest wave in seconds (a
// stall is 180), the share of frames without ammunition, games ended disarmed, and the stalls.
void report(const std::vector<Game>& all, bool verbose) {
    std::printf("%-9s %-22s %8s %8s %8s %9s  %s\n", "player", "final wave min/med/max", "s a wave",
                "longest", "no ammo", "disarmed", "stalls");
    for (int p = 0; p < static_cast<int>(std::size(kProfiles)); ++p) {
        std::vector<int> waves;
        long frames = 0, noammo = 0, cleared = 0;
        int longest = 0, disarms = 0;
        std::string stalls;
        for (const Game& g : all) {
            if (g.profile != p) continue;
            waves.push_back(g.wave);
            frames += g.frames;
            noammo += g.noammo;
            cleared += g.outcome == AllCleared ? g.wave : g.wave - 1;
            longest = std::max(longest, g.longest);
            disarms += g.outcome == Disarmed;
            if (g.outcome != Stalled) continue;
            char text[96];
            std::snprintf(text, sizeof text,
                          "%sgame %d in wave %d (a monster at %.2f cells a frame)",
                          stalls.empty() ? "" : "; ", g.index, g.wave, g.speed);
            stalls += text;
        }
        if (waves.empty()) continue;
        char spread[64];
        std::snprintf(spread, sizeof spread, "%d / %g / %d",
                      *std::min_element(waves.begin(), waves.end()), median(waves),
                      *std::max_element(waves.begin(), waves.end()));
        std::printf("%-9s %-22s %8.1f %8.0f %7.0f%% %9d  %s\n", kProfiles[p].name, spread,
                    cleared ? frames / double(kFps) / cleared : 0.0, longest / double(kFps),
                    frames ? 100.0 * noammo / frames : 0.0, disarms,
                    stalls.empty() ? "none" : stalls.c_str());
    }
    if (!verbose) return;
    for (const Game& g : all) {
        std::printf(
            "  %-9s game %2d: wave %2d, %5.1f min, longest wave %3.0f s, no ammo %3.0f%%, %s\n",
            kProfiles[g.profile].name, g.index, g.wave, g.frames / 3600.0, g.longest / double(kFps),
            g.frames ? 100.0 * g.noammo / g.frames : 0.0, kOutcomes[g.outcome]);
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: gridsiege_balance DATA_DIR [-n GAMES] [-j JOBS] [-p PLAYER] [-v]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    int games = 12;
    int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    bool verbose = false;
    std::vector<int> profiles;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "-n" || arg == "-j") && i + 1 < argc) {
            int value = std::atoi(argv[++i]);
            if (value < 1) return usage();
            (arg == "-n" ? games : jobs) = value;
        } else if (arg == "-p" && i + 1 < argc) {
            std::string name = argv[++i];
            auto it = std::find_if(std::begin(kProfiles), std::end(kProfiles),
                                   [&](const Profile& p) { return name == p.name; });
            if (it == std::end(kProfiles)) return usage();
            profiles.push_back(static_cast<int>(it - std::begin(kProfiles)));
        } else if (arg == "-v") {
            verbose = true;
        } else if (folder.empty() && arg[0] != '-') {
            folder = arg;
        } else {
            return usage();
        }
    }
    if (folder.empty()) return usage();
    if (profiles.empty())
        for (int p = 0; p < static_cast<int>(std::size(kProfiles)); ++p) profiles.push_back(p);
    // The game runs inside the folder, so it is made absolute first.
    char* real = realpath(folder.c_str(), nullptr);
    if (!real || access((std::string(real) + "/m.txt").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "gridsiege_balance: no readable m.txt in %s\n", folder.c_str());
        return 1;
    }
    folder = real;
    std::free(real);

    std::printf(
        "%s/m.txt: %d games a player, %d at a time; a game ends when the gun is "
        "destroyed or disarmed, after wave %d, after %d min of play, or after %d min "
        "without a wave cleared (a stall)\n",
        folder.c_str(), games, jobs, kLastWave, kMaxFrames / 3600, kStallFrames / 3600);
    std::vector<Game> all = play_all(folder, profiles, games, jobs);
    report(all, verbose);
    for (const Game& g : all)
        if (g.outcome == Stalled) return 3;
    return 0;
}
