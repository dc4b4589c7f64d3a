/*
 * Opens a library file and hands back its descriptor only once the folder, the file and its ELF
 * headers have passed in turn. The permission and format checks look at the open descriptor, not
 * at the path again, so they all concern one file. Each refusal carries a cause beside its text:
 * EPERM for ownership or write permission, ENOEXEC for a wrong kind of file, and the system's own
 * error when the folder or file cannot be reached.
 */
#include "app/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace ripple {

namespace {

#if defined(__LP64__)
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

Failure Refused(const std::string& path, std::string_view why, int cause = EPERM) {
  return Failure{path + ": " + std::string(why), cause};
}

// True only when all `size` bytes arrived. A short read goes on where it stopped: 40 of 64 bytes
// leaves 24 to ask for at offset + 40. End of file counts as failure, and `into` may then be
// partly filled.
bool ReadAt(int fd, void* into, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// Only its owner (this user, or root) may change what it holds.
std::string_view UntrustedBecause(const struct stat& status) {
  // Mode 0755 passes and 0775 does not. An empty result means no objection.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "is writable by others than its owner";
  if (status.st_uid != ::getuid() && status.st_uid != 0) {
    return "belongs to another user";
  }
  return {};
}

const char* MachineName(unsigned machine) {
  switch (machine) {
    case EM_X86_64:
      return "x86-64";
    case EM_386:
      return "i386";
    case EM_AARCH64:
      return "arm64";
    case EM_ARM:
      return "arm";
    case EM_RISCV:
      return "riscv";
    case EM_PPC64:
      return "ppc64";
    case EM_S390:
      return "s390x";
    default:
      return nullptr;
  }
}

std::string Machine(unsigned machine) {
  const char* name = MachineName(machine);
  return name != nullptr ? name : "machine " + std::to_string(machine);
}

// The program's own machine, from its own header.
unsigned OwnMachine() {
  // Read once and kept for later calls; 0 stands for a header that could not be read.
  static const unsigned machine = [] {
    ElfHeader own{};
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0u;
    const bool read = ReadAt(fd, &own, sizeof own, 0);
    ::close(fd);
    return read ? unsigned{own.e_machine} : 0u;
  }();
  return machine;
}

Result<void> CheckElf(int fd, const std::string& path, const struct stat& status) {
  const auto size = static_cast<std::uint64_t>(status.st_size);
  ElfHeader header{};
  if (size < sizeof header || !ReadAt(fd, &header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return Refused(path, "not a shared library", ENOEXEC);
  }
  // The class comes before the offsets and sizes below, whose places in the header differ between
  // 32 and 64 bits.
  if (header.e_ident[EI_CLASS] != kClass) {
    return Refused(path,
                   header.e_ident[EI_CLASS] == ELFCLASS32 ? "a 32-bit library, for another machine"
                                                          : "a 64-bit library, for another machine",
                   ENOEXEC);
  }
  const unsigned own = OwnMachine();
  // With the program's own machine unknown, the comparison is left out rather than refusing every
  // library.
  if (own != 0 && header.e_machine != own) {
    return Refused(path, "a library for " + Machine(header.e_machine) + ", not for " + Machine(own),
                   ENOEXEC);
  }
  if (header.e_type != ET_DYN) return Refused(path, "not a shared library", ENOEXEC);
  // The program headers, and every part they map, within the file.
  const std::uint64_t headers_end =
      std::uint64_t{header.e_phoff} + std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  // The loop below steps by sizeof(ProgramHeader), so the file's entry size must equal it. In a
  // 64-bit file, 11 entries of 56 bytes from offset 64 end at 680: a file of 680 bytes passes, one
  // of 679 does not.
  if (header.e_phentsize != sizeof(ProgramHeader) || headers_end > size) {
    return Refused(path, "cut short (a truncated file)", ENOEXEC);
  }
  for (unsigned k = 0; k < header.e_phnum; ++k) {
    ProgramHeader segment{};
    if (!ReadAt(fd, &segment, sizeof segment,
                static_cast<off_t>(header.e_phoff + k * sizeof segment))) {
      return Refused(path, "cut short (a truncated file)", ENOEXEC);
    }
    // p_filesz counts, not p_memsz: memory beyond the file's bytes is filled with zeros. Offset
    // 4096 with 512 bytes needs a file of at least 4608.
    if (segment.p_type == PT_LOAD &&
        std::uint64_t{segment.p_offset} + std::uint64_t{segment.p_filesz} > size) {
      return Refused(path, "cut short (a truncated file)", ENOEXEC);
    }
  }
  // The section headers, which the loader does not need but a whole file has.
  if (header.e_shoff != 0 &&
      std::uint64_t{header.e_shoff} + std::uint64_t{header.e_shnum} * header.e_shentsize > size) {
    return Refused(path, "cut short (a truncated file)", ENOEXEC);
  }
  return Success();
}

}  // namespace

Result<int> OpenModuleFile(const std::string& path) {
  // The folder first: from a folder others may write, the file could be
  // swapped after any check of it.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  struct stat folder_status {};
  // "lib/a.so" gives "lib/"; a bare "a.so" has no slash, so npos + 1 wraps to 0 and the empty
  // folder means the current one.
  if (::stat(folder.empty() ? "." : folder.c_str(), &folder_status) != 0) {
    return FailureFromErrno(path);
  }
  // The file's type is not known yet: O_NONBLOCK keeps a FIFO without a writer from blocking the
  // open, and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return FailureFromErrno(path);
  struct stat status {};
  Result<void> checked = Success();
  if (::fstat(fd, &status) != 0) {
    checked = FailureFromErrno(path);
  } else if (!S_ISREG(status.st_mode)) {
    // The folder's status is judged only after the open, so a missing file is reported as missing
    // even in a folder that would be refused.
    checked = Refused(path, "not a regular file", ENOEXEC);
  } else if (const auto why = UntrustedBecause(folder_status); !why.empty()) {
    checked = Refused(path, "its folder " + std::string(why) + "; refused");
  } else if (const auto file_why = UntrustedBecause(status); !file_why.empty()) {
    checked = Refused(path, std::string(file_why) + "; refused");
  } else {
    checked = CheckElf(fd, path, status);
  }
  if (!checked) {
    ::close(fd);
    return checked.failure();
  }
  return fd;
}

}  // namespace ripple
