// tavine-check: checks a game data folder (ga, wa, ta, type) and prints every
// finding on a line of its own; exits 1 when there is any, 0 when the data is
// sound, 2 when the folder cannot be read.
//
//   tavine-check [FOLDER]
//   tavine-check --contact-sheet OUT.png [--width N] [--cells OUT.txt] [FOLDER]
//   tavine-check --scene-shots OUT_DIR [--script NAME]... [FOLDER]
//
// The second form draws every picture of the folder's "ga" with the game's
// decoder into one PNG (rows at most N pixels wide, 1920 by default) and writes each cell's name and place to the cells
// file (for the labels that scripts/contact-sheet adds). The third plays event
// scripts with the game's event scene and writes every step as
// OUT_DIR/<script>_NN.png: the scripts named, or every one the checker reaches.

#include "tools/data_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* folder = ".";
    const char* sheet = nullptr;
    const char* cellsPath = nullptr;
    const char* shots = nullptr;
    std::vector<std::string> scripts;
    int32_t width = 1920;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc) {
            sheet = argv[++i];
        } else if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
            width = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--cells") == 0 && i + 1 < argc) {
            cellsPath = argv[++i];
        } else if (std::strcmp(argv[i], "--scene-shots") == 0 && i + 1 < argc) {
            shots = argv[++i];
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            scripts.push_back(argv[++i]);
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            std::fprintf(stderr, "usage: tavine-check [FOLDER]\n"
                                 "       tavine-check --contact-sheet OUT.png [--width N] [--cells OUT.txt] [FOLDER]\n"
                                 "       tavine-check --scene-shots OUT_DIR [--script NAME]... [FOLDER]\n");
            return 2;
        } else {
            folder = argv[i];
        }
    }

    if (shots) {
        std::vector<std::string> written;
        if (!dataSceneShots(folder, shots, scripts, &written)) {
            std::fprintf(stderr, "tavine-check: cannot draw the scenes of %s into %s\n", folder, shots);
            return 2;
        }
        std::printf("%zu pictures in %s\n", written.size(), shots);
        return 0;
    }

    if (sheet) {
        std::vector<ContactSheetCell> cells;
        if (!dataContactSheet(folder, sheet, width, &cells)) {
            std::fprintf(stderr, "tavine-check: cannot draw the contact sheet of %s\n", folder);
            return 2;
        }
        if (cellsPath) {
            std::FILE* file = std::fopen(cellsPath, "w");
            if (!file) {
                std::fprintf(stderr, "tavine-check: cannot write %s\n", cellsPath);
                return 2;
            }
            for (const ContactSheetCell& cell : cells)
                std::fprintf(file, "%s %d %d %d %d\n", cell.name.c_str(), cell.x, cell.y, cell.width, cell.height);
            std::fclose(file);
        }
        return 0;
    }

    DataCheckReport report;
    if (!dataCheckFolder(folder, &report)) {
        std::fprintf(stderr, "tavine-check: cannot enter the data folder %s\n", folder);
        return 2;
    }
    for (const std::string& finding : report.findings) std::printf("%s\n", finding.c_str());
    if (!report.findings.empty()) {
        std::fprintf(stderr, "tavine-check: %zu finding%s in %s\n", report.findings.size(),
                     report.findings.size() == 1 ? "" : "s", folder);
        return 1;
    }
    return 0;
}
