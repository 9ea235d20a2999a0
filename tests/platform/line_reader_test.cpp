// The line reader and the readiness test on a pipe, as the engine reads standard input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/input.h"

namespace {

// Owns both descriptors of a pipe; -1 marks an end that was never opened or is already closed.
// ReadEnd only lends its descriptor, so the Pipe must outlive the reader using it.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read_ = fds[0];
      write_ = fds[1];
    }
  }
  ~Pipe() {
    CloseWriter();
    if (read_ >= 0) close(read_);
  }
  int ReadEnd() const { return read_; }
  void Write(const std::string& text) {
    size_t done = 0;
    // write may accept fewer bytes than asked, so the rest is sent from where it stopped; an error
    // ends the loop quietly.
    while (done < text.size()) {
      ssize_t n = write(write_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
  // The reader sees the end of input only once the write end is closed. Resetting to -1 lets the
  // destructor call this again without closing twice.
  void CloseWriter() {
    if (write_ >= 0) close(write_);
    write_ = -1;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

// The capacity includes the terminating null, so 8 keeps at most 7 characters of a line.
std::vector<std::string> ReadAll(LineReader& reader, size_t capacity, std::vector<size_t>* lengths = nullptr) {
  std::vector<std::string> lines;
  std::vector<char> buffer(capacity);
  size_t length;
  while (reader.ReadLine(buffer.data(), capacity, &length)) {
    lines.emplace_back(buffer.data());
    if (lengths) lengths->push_back(length);
  }
  return lines;
}

}  // namespace

TEST(LineReader, SplitsLinesAndDropsTheirEnds) {
  struct Case {
    std::string input;
    size_t capacity;
    std::vector<std::string> lines;
    std::vector<size_t> lengths;  // of the whole lines, however much was kept
  };
  // With capacity 8, "01234567\r\n" yields "0123456" but length 8: the cut does not change the
  // count, and the line end is left out of it. A \r inside a line stays.
  const Case cases[] = {
      {"uci\nisready\n", 64, {"uci", "isready"}, {3, 7}},
      {"uci\r\nisready\r\n", 64, {"uci", "isready"}, {3, 7}},
      {"a\rb\n\r\n\n", 64, {"a\rb", "", ""}, {3, 0, 0}},
      {"last line without feed", 64, {"last line without feed"}, {22}},
      {"0123456789\nnext\n", 8, {"0123456", "next"}, {10, 4}},
      {"0123456\r\n", 8, {"0123456"}, {7}},
      {"01234567\r\n", 8, {"0123456"}, {8}},
      {"", 64, {}, {}},
  };
  for (const Case& c : cases) {
    Pipe pipe;
    // Written in full before anything reads, so each input must fit in the pipe's buffer or write
    // would block forever.
    pipe.Write(c.input);
    pipe.CloseWriter();
    LineReader reader(pipe.ReadEnd());
    std::vector<size_t> lengths;
    EXPECT_EQ(ReadAll(reader, c.capacity, &lengths), c.lines) << c.input;
    EXPECT_EQ(lengths, c.lengths) << c.input;
  }
}

TEST(LineReader, LinesLongerThanOneReadSurviveWhole) {
  // Longer than the pipe's buffer, so a writer thread feeds it while the reader reads.
  std::string longLine(200000, 'q');
  // The odd character shows up chunks joined in the wrong order, which equal letters would hide.
  longLine[123456] = 'x';
  Pipe pipe;
  std::thread writer([&] {
    pipe.Write(longLine + "\nshort\n");
    pipe.CloseWriter();
  });
  LineReader reader(pipe.ReadEnd());
  std::vector<std::string> lines = ReadAll(reader, longLine.size() + 1);
  // Joined before the assertions, since a failed ASSERT returns and destroying a joinable thread
  // terminates the program.
  writer.join();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], "short");
}

TEST(LineReader, HasDataReportsBufferedInputAndTheEnd) {
  Pipe pipe;
  LineReader reader(pipe.ReadEnd());
  char buffer[64];
  EXPECT_FALSE(reader.HasData()) << "nothing written yet";
  pipe.Write("one\ntwo\n");
  EXPECT_TRUE(reader.HasData());
  ASSERT_TRUE(reader.ReadLine(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "one");
  // "two" now waits in the reader's own buffer, not in the pipe.
  EXPECT_TRUE(reader.HasData());
  ASSERT_TRUE(reader.ReadLine(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "two");
  // The writer is still open here, so an empty pipe is not yet the end.
  EXPECT_FALSE(reader.HasData());
  pipe.CloseWriter();
  EXPECT_TRUE(reader.HasData()) << "the end of input must be seen by the reader";
  EXPECT_FALSE(reader.ReadLine(buffer, sizeof(buffer)));
  EXPECT_TRUE(reader.HasData());
}
