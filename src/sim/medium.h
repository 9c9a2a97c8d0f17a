// What a drive stores: sectors of 512 bytes addressed by LBA. Two kinds exist: a sparse store in
// memory whose never-written sectors hold a deterministic pattern, and a raw image file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace sim {

class Medium {
  public:
    virtual ~Medium() = default;
    virtual void read(uint64_t lba, uint8_t* sector) = 0;
    virtual void write(uint64_t lba, const uint8_t* sector) = 0;
    // `count` consecutive sectors from `lba` at once, as a drive reads them in one command; a
    // medium that holds them in a file does it in one file access.
    virtual void readRun(uint64_t lba, uint32_t count, uint8_t* sectors);
    // The same for writes: the sectors that were stored, from the first; fewer than `count`
    // when the medium could not keep the rest (a file the host cannot write).
    virtual uint32_t writeRun(uint64_t lba, uint32_t count, const uint8_t* sectors);
    // Every sector reads as zeros afterwards (the security erase).
    virtual void eraseAll() = 0;
};

// The content a sector of the sparse medium has before anything writes it: the LBA in its first
// eight bytes (so that a dump shows where it came from) and a pseudo-random fill derived from the
// LBA, different for every sector and the same on every run.
void patternSector(uint64_t lba, uint8_t* sector);

class SparseMedium final : public Medium {
  public:
    void read(uint64_t lba, uint8_t* sector) override;
    void write(uint64_t lba, const uint8_t* sector) override;
    void eraseAll() override;
    size_t storedSectors() const { return sectors_.size(); }

  private:
    std::unordered_map<uint64_t, std::array<uint8_t, 512>> sectors_;
    bool erased_ = false;  // after an erase, unwritten sectors read as zeros
};

// A raw image: sector n at byte offset n*512. Sectors past the end of the file read as zeros;
// writing one extends the file. A run of sectors is one pread or pwrite (more only when the
// host returns part of it).
class ImageMedium final : public Medium {
  public:
    // Opens the file for reading and writing (read-only when `readOnly`); nullptr and the reason in
    // `error` when it cannot.
    static std::unique_ptr<ImageMedium> open(const std::string& path, bool readOnly,
                                             std::string* error);
    ~ImageMedium() override;
    void read(uint64_t lba, uint8_t* sector) override;
    void write(uint64_t lba, const uint8_t* sector) override;
    void readRun(uint64_t lba, uint32_t count, uint8_t* sectors) override;
    uint32_t writeRun(uint64_t lba, uint32_t count, const uint8_t* sectors) override;
    void eraseAll() override;
    uint64_t fileSectors() const;

  private:
    ImageMedium(int fd, bool readOnly) : fd_(fd), readOnly_(readOnly) {}
    int fd_;
    bool readOnly_;
};

}  // namespace sim
