// The music's synthesis measured and compared by rendering: each song is
// rendered offline with the SoundFont the game finds first, the way the game
// used to (FluidSynth at the output rate, reverb and chorus on) as the
// reference, and with each candidate: the synthesizer at half the rate with
// its samples doubled by the game's own filter, and reverb and chorus off at
// either rate (the game now: half the rate, no reverb or chorus). For each: the processor time per
// second of music, the RMS level, and the level in octave bands (Welch power
// spectrum, 8192-point Hann frames) beside the reference's.
//
//   music_render SECONDS SONG.mid...
//
// Prints "music: ..." lines for bench/report.py.
#include "platform/sdl/sdl_music_rate.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int FFT_SIZE = 8192;
const char* const SOUNDFONTS[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2"};
// Octave bands by their centres; the last ones hold what half the rate leaves out.
const double BANDS[] = {63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

struct Config {
    const char* name;
    bool halved;
    bool effects;
};
const Config CONFIGS[] = {
    {"reference_44100_effects", false, true},
    {"halved_doubled_effects", true, true},
    {"full_rate_no_effects", false, false},
    {"halved_doubled_no_effects", true, false},
};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Renders `seconds` of the song at RATE, interleaved stereo 16-bit.
bool render(const char* soundFont, const char* song, const Config& config, double seconds, std::vector<int16_t>* out,
            double* cpuSeconds) {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", config.halved ? RATE / 2 : RATE);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.reverb.active", config.effects ? 1 : 0);
    fluid_settings_setint(settings, "synth.chorus.active", config.effects ? 1 : 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr || fluid_synth_sfload(synth, soundFont, 1) == FLUID_FAILED) {
        return false;
    }
    // The song's bytes, handed over as the game hands them.
    std::vector<char> bytes;
    if (std::FILE* file = std::fopen(song, "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        std::fclose(file);
    }
    fluid_player_t* player = new_fluid_player(synth);
    if (bytes.empty() || fluid_player_add_mem(player, bytes.data(), bytes.size()) != FLUID_OK) {
        delete_fluid_player(player);
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    MusicRateDoubler doubler([synth](float* stereo, int frames) {
        fluid_synth_write_float(synth, frames, stereo, 0, 2, stereo, 1, 2);
    });
    const int frames = static_cast<int>(seconds * RATE);
    out->assign(static_cast<size_t>(frames) * 2, 0);
    // The blocks of the game's mixer: 512 frames.
    double start = threadSeconds();
    for (int at = 0; at < frames; at += 512) {
        int n = std::min(512, frames - at);
        int16_t* block = out->data() + static_cast<size_t>(at) * 2;
        if (config.halved) {
            doubler.write(block, n);
        } else {
            fluid_synth_write_s16(synth, n, block, 0, 2, block, 1, 2);
        }
    }
    *cpuSeconds = threadSeconds() - start;
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return true;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = -2 * M_PI / double(len);
        std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k];
                std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Power in each octave band (dB, full scale), the mono mix's Welch spectrum.
std::vector<double> bandLevels(const std::vector<int16_t>& pcm) {
    const size_t frames = pcm.size() / 2;
    std::vector<double> power(FFT_SIZE / 2, 0.0);
    int segments = 0;
    for (size_t at = 0; at + FFT_SIZE <= frames; at += FFT_SIZE / 2) {
        std::vector<std::complex<double>> a(FFT_SIZE);
        for (int i = 0; i < FFT_SIZE; ++i) {
            double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / FFT_SIZE);
            double mono = (pcm[2 * (at + i)] + pcm[2 * (at + i) + 1]) / 65536.0;
            a[static_cast<size_t>(i)] = mono * hann;
        }
        fft(a);
        for (int i = 0; i < FFT_SIZE / 2; ++i) {
            power[static_cast<size_t>(i)] += std::norm(a[static_cast<size_t>(i)]);
        }
        ++segments;
    }
    std::vector<double> levels;
    for (double centre : BANDS) {
        double lo = centre / std::sqrt(2.0);
        double hi = centre * std::sqrt(2.0);
        double sum = 1e-30;
        for (int i = 1; i < FFT_SIZE / 2; ++i) {
            double f = double(i) * RATE / FFT_SIZE;
            if (f >= lo && f < hi) {
                sum += power[static_cast<size_t>(i)];
            }
        }
        levels.push_back(10 * std::log10(sum / std::max(segments, 1) / FFT_SIZE));
    }
    return levels;
}

double rmsDb(const std::vector<int16_t>& pcm) {
    double sum = 0;
    for (int16_t s : pcm) {
        sum += double(s) * s;
    }
    return 10 * std::log10(sum / std::max<size_t>(pcm.size(), 1) / (32768.0 * 32768.0) + 1e-30);
}

// The share of the power above `hz`, in dB of the whole.
double shareAboveDb(const std::vector<int16_t>& pcm, double hz) {
    const size_t frames = pcm.size() / 2;
    double above = 1e-30;
    double all = 1e-30;
    for (size_t at = 0; at + FFT_SIZE <= frames; at += FFT_SIZE) {
        std::vector<std::complex<double>> a(FFT_SIZE);
        for (int i = 0; i < FFT_SIZE; ++i) {
            double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / FFT_SIZE);
            a[static_cast<size_t>(i)] = (pcm[2 * (at + i)] + pcm[2 * (at + i) + 1]) / 65536.0 * hann;
        }
        fft(a);
        for (int i = 1; i < FFT_SIZE / 2; ++i) {
            double p = std::norm(a[static_cast<size_t>(i)]);
            all += p;
            if (double(i) * RATE / FFT_SIZE >= hz) {
                above += p;
            }
        }
    }
    return 10 * std::log10(above / all);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: music_render SECONDS SONG.mid...\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const char* soundFont = nullptr;
    for (const char* path : SOUNDFONTS) {
        if (std::FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            soundFont = path;
            break;
        }
    }
    if (soundFont == nullptr) {
        std::printf("music: error no General MIDI SoundFont installed\n");
        return 1;
    }
    std::printf("music: soundfont %s seconds %.0f\n", soundFont, seconds);
    for (int s = 2; s < argc; ++s) {
        std::string song = argv[s];
        std::string name = song.substr(song.find_last_of('/') + 1);
        std::vector<double> reference;
        double referenceRms = 0;
        for (const Config& config : CONFIGS) {
            std::vector<int16_t> pcm;
            double cpu = 0;
            if (!render(soundFont, song.c_str(), config, seconds, &pcm, &cpu)) {
                std::printf("music: error cannot render %s\n", name.c_str());
                return 1;
            }
            std::vector<double> levels = bandLevels(pcm);
            double rms = rmsDb(pcm);
            if (reference.empty()) {
                reference = levels;
                referenceRms = rms;
            }
            // The largest band difference where the ear is most sensitive
            // (up to the 4 kHz band), and over every band up to 8 kHz.
            double worstMid = 0;
            double worst = 0;
            for (size_t b = 0; b < levels.size(); ++b) {
                double d = levels[b] - reference[b];
                if (BANDS[b] <= 4000) {
                    worstMid = std::max(worstMid, std::fabs(d));
                }
                if (BANDS[b] <= 8000) {
                    worst = std::max(worst, std::fabs(d));
                }
            }
            std::printf("music: render %s %s cpu_pct %.3f rms_db %.2f rms_diff_db %.2f band_diff_to_4k_db %.2f "
                        "band_diff_to_8k_db %.2f above_11k_db %.1f\n",
                        name.c_str(), config.name, 100 * cpu / seconds, rms, rms - referenceRms, worstMid, worst,
                        shareAboveDb(pcm, 11025));
            std::printf("music: bands %s %s", name.c_str(), config.name);
            for (size_t b = 0; b < levels.size(); ++b) {
                std::printf(" %.0f:%.1f", BANDS[b], levels[b]);
            }
            std::printf("\n");
        }
    }
    return 0;
}
