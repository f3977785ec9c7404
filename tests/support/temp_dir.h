#pragma once
// A fresh temporary directory for one test. By default the test's working
// directory moves into it (the game opens its files by bare name) and moves
// back when the TempDir goes away; the directory and everything in it are
// then removed.
//
//   TempDir dir;                       // now inside it
//   writeArchive("ga", {{"logo.bgz", bytes}});
//   std::string full = dir.file("ga"); // absolute path

#include <string>

class TempDir {
public:
    explicit TempDir(bool enter = true);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Absolute path of a file inside the directory.
    std::string file(const std::string& name) const;
    // Writes a file inside the directory; false on failure.
    bool write(const std::string& name, const std::string& bytes) const;
    // Moves the working directory in, and back to where it was.
    void enter();
    void leave();

private:
    std::string path_;
    std::string previous_;
    bool inside_ = false;
};
