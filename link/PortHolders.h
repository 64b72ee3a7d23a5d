#pragma once
// Other programs that hold a serial device, for the POSIX port: UUCP lock
// files (/run/lock/LCK..ttyUSB0, the pid in ASCII) and the open files of
// /proc. Linux conventions; where they are missing nothing is found.

#include <string>

// Takes the UUCP lock file of the device at `devicePath` for this process.
// Returns "" when it is taken (`lockPath` then names it) or when no lock can be
// taken (no lock folder, no right to write there: `lockPath` stays empty and
// the port is used without one). Returns the holder, "minicom (pid 4121)",
// when a living process holds the lock. The lock of a process that has ended
// is removed and taken, and so is one whose pid now belongs to a process
// that started after the lock was written (not one that looks written before
// the boot: the clock has been set since). Of several takers at once, one
// takes it and the others are given its holder.
std::string TakeUucpLock(const std::string& devicePath, std::string& lockPath);
// The living process other than this one whose UUCP lock file names the
// device, as "minicom (pid 4121)"; "" when there is none.
std::string UucpLockHolder(const std::string& devicePath);
// TakeUucpLock on the lock file `lockPath` itself: `taken` says whether this
// call took it (to be released by the caller); the holder as there.
std::string TakeLockFile(const std::string& lockPath, bool& taken);
// UucpLockHolder on the lock file `lockPath` itself.
std::string LockFileHolder(const std::string& lockPath);
// Removes a lock TakeUucpLock took; nothing when `lockPath` is empty.
void ReleaseUucpLock(const std::string& lockPath);

// Another process that has the device at `devicePath` open, as
// "minicom (pid 4121)", or "" when none is found. A process that holds the
// master side of a pseudo-terminal is the line's far end, not a holder.
// Processes of other users are seen only by root.
std::string DeviceHolder(const std::string& devicePath);

// The first 4096 bytes of a small file (a lock file, an entry of /proc);
// "" when it cannot be opened or read: gone, a folder, no right to read.
// Never throws for want of the file.
std::string ReadSmallFile(const std::string& path);
