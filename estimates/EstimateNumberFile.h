#pragma once
// Serial numbers of estimates, handed out to every computer that shares the estimates folder.
// "ENF.DAT" holds the next number (4 bytes, little-endian); "ENF.LOC", created exclusively,
// exists while one computer works on it, and the same lock also guards every rewrite of the
// estimate index. A holder that disappears leaves a stale "ENF.LOC": one whose write time has
// not changed for 15000 ms is removed by the next computer that waits for it.

#include <cstdint>
#include <string>

#include "estimates/EstimateFiles.h"

namespace kez {

// "ENF.LOC" of a folder, held from construction to destruction.
class EstimateFolderLock {
public:
    static constexpr unsigned kStaleMilliseconds = 15000;
    static constexpr unsigned kPollMilliseconds = 20;

    // When the wait cursor and the wait dialog show: only while another computer holds the
    // lock, or all through taking it (the serial numbers).
    enum class WaitSign { WhileHeldElsewhere, Throughout };

    // Waits while another computer holds the lock (removing a stale one), then creates it.
    explicit EstimateFolderLock(const EstimateFiles& folder,
                                WaitSign sign = WaitSign::WhileHeldElsewhere);
    ~EstimateFolderLock();
    EstimateFolderLock(const EstimateFolderLock&) = delete;
    EstimateFolderLock& operator=(const EstimateFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // FileException 2018 unless held.
    void require() const;

private:
    std::string path_;
    int fd_ = -1;
    FileIdentity identity_;
};

class EstimateNumberFile {
public:
    static constexpr int kDefaultSerialNumber = 1000;

    // Takes "ENF.LOC" of the estimates folder (waiting for another holder).
    explicit EstimateNumberFile(const EstimateFiles& folder);

    bool locked() const { return lock_.held(); }
    // The number "ENF.DAT" holds; when it cannot be read, the largest serial number of the index
    // + 1, or "Estimate Setup"/"EstimateSerialNumber" (default 1000) for an empty index. 0 when
    // the lock was not taken.
    std::int32_t current();
    // The current number, and "ENF.DAT" then holds that number + 1. FileException 2018 when the
    // lock was not taken or "ENF.DAT" cannot be written.
    std::int32_t next();
    // "ENF.DAT" holds the number + 1. FileException 2018 as for next().
    void set(std::int32_t number);

private:
    void store(std::int32_t number);

    EstimateFiles folder_;
    EstimateFolderLock lock_;
    std::int32_t current_ = 0;
};

}  // namespace kez
