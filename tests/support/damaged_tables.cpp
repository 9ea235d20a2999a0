#include "support/damaged_tables.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

bool IsGaviota(const std::string& name) { return name.find(".gtb") != std::string::npos; }

// The bits that turn a Syzygy symbol table into a loop (byte, bit), found by trial on
// KBNvK.rtbw; elsewhere they land in other symbol tables.
constexpr int SymbolFlips[10][2] = {{84, 4}, {99, 5}, {106, 0}, {112, 7}, {104, 3},
                                    {88, 0}, {25, 1}, {52, 7},  {116, 3}, {53, 1}};
// The same count of bits in the first compressed block of a Gaviota file, past its index.
constexpr int BlockFlips[10][2] = {{3, 2}, {17, 6}, {29, 0}, {41, 5}, {58, 1},
                                   {70, 7}, {83, 3}, {95, 4}, {112, 2}, {127, 6}};

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

}  // namespace

const char* DamageName(Damage damage) {
  switch (damage) {
    case Damage::Empty: return "empty";
    case Damage::Truncated: return "truncated";
    case Damage::HeaderOnly: return "header only";
    case Damage::ZeroedAfterMagic: return "zeroed after the magic";
    case Damage::HeaderFlipped: return "header flipped";
    case Damage::FilledWithOnes: return "filled with 0xFF";
    case Damage::BitsFlipped: return "bits flipped";
    case Damage::IndexStepZeroed: return "index step zeroed";
  }
  return "?";
}

std::vector<uint8_t> Damaged(const std::vector<uint8_t>& sound, const std::string& name, Damage damage) {
  std::vector<uint8_t> b = sound;
  const bool gaviota = IsGaviota(name);
  // Gaviota: the block index ends where the first block starts; Syzygy: the pair headers
  // follow the piece lists.
  const size_t indexEnd = gaviota && b.size() > 0x2C ? size_t(b[0x28] | b[0x29] << 8) : 48;
  switch (damage) {
    case Damage::Empty: b.clear(); break;
    case Damage::Truncated: b.resize(b.size() / 2); break;
    case Damage::HeaderOnly: b.resize(std::min<size_t>(b.size(), 64)); break;
    case Damage::ZeroedAfterMagic:
      for (size_t i = 4; i < b.size(); ++i) b[i] = 0;
      break;
    case Damage::HeaderFlipped:
      for (size_t i = gaviota ? 0x20 : 12; i < indexEnd && i < b.size(); ++i) b[i] ^= 0xFF;
      break;
    case Damage::FilledWithOnes:
      for (uint8_t& byte : b) byte = 0xFF;
      break;
    case Damage::BitsFlipped:
      for (const auto& flip : gaviota ? BlockFlips : SymbolFlips) {
        const size_t at = size_t(flip[0]) + (gaviota ? indexEnd : 0);
        if (at < b.size()) b[at] ^= uint8_t(1 << flip[1]);
      }
      break;
    case Damage::IndexStepZeroed: {
      // Magic, men and flags, one order byte, the pieces, padding to an even offset;
      // then the first pair header: flags, block size, index step.
      if (b.size() < 16) break;
      size_t pair = 5 + 1 + (b[4] >> 4);
      pair += pair & 1;
      if (pair + 2 < b.size()) b[pair + 2] = 0;
      break;
    }
  }
  return b;
}

std::string MakeTemporaryFolder(const std::string& prefix) {
  const char* root = std::getenv("TMPDIR");
  std::string pattern = std::string(root && *root ? root : "/tmp") + "/" + prefix + "-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

void RemoveFolder(const std::string& path) {
  if (path.empty()) return;
  for (const std::string& name : FileNames(path)) {
    const std::string entry = path + "/" + name;
    if (unlink(entry.c_str()) != 0) RemoveFolder(entry);
  }
  rmdir(path.c_str());
}

std::string MakeDamagedFolder(const std::string& parent, const std::string& source, const std::string& name,
                              Damage damage, const std::vector<std::string>* companions) {
  std::string folder = parent + "/" + name + "-" + std::to_string(int(damage));
  if (mkdir(folder.c_str(), 0700) != 0) return "";
  std::ifstream in(source + "/" + name, std::ios::binary);
  if (!in) return "";
  const std::vector<uint8_t> sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& other : companions ? *companions : FileNames(source))
    if (other != name && symlink((source + "/" + other).c_str(), (folder + "/" + other).c_str()) != 0) return "";
  const std::vector<uint8_t> bytes = Damaged(sound, name, damage);
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return out ? folder : std::string();
}
