#pragma once
// A dump taken in blocks of whole lines, so that a large one is worked on a
// block at a time, and several blocks at once: ForEachLine over the blocks in
// turn sees exactly the lines ForEachLine sees over the whole dump.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "InputFile.h"
#include "TextLines.h"

// One block. `lines` ends just after a line break (CR LF, LF, or a CR whose
// next byte is no LF), or where the dump ends.
struct LineBlock {
    std::string_view lines;
    // Where a block read from a file is held; kept for the next block read
    // into this one. Never zeroed: a block of a small file touches only the
    // memory its bytes fill.
    ByteBuffer storage;
};

class LineBlocks {
  public:
    static constexpr std::size_t kBlockSize = std::size_t(1) << 20;

    // The blocks of `text`, as views into it: `text` must outlive them.
    static LineBlocks OfText(std::string_view text, std::size_t blockSize = kBlockSize);
    // The blocks of the file `path`, read as they are asked for. Throws
    // FileError when it cannot be opened.
    static LineBlocks OfFile(const std::string& path, std::size_t blockSize = kBlockSize);

    // Sets `block` to the next block, of about `blockSize` bytes (more where
    // one line is longer) and returns true; false once the dump is done.
    // Throws FileError when the file cannot be read.
    bool Next(LineBlock& block);

    // Blocks from the next one on of at most `bytes` bytes (more where one
    // line is longer).
    void LimitBlockSize(std::size_t bytes);

    // Whether the whole dump, read or not, seems to fit one block. For a file
    // the size it had when opened tells, and a pipe seems to.
    bool IsSingleBlock() const;

  private:
    LineBlocks(std::string_view text, std::unique_ptr<InputFile> file, std::size_t blockSize);
    bool NextOfText(LineBlock& block);
    bool NextOfFile(LineBlock& block);

    std::string_view m_text;  // what is left of a text
    std::size_t m_textSize;
    std::unique_ptr<InputFile> m_file;
    std::string m_carry;  // read from the file after the last block's end
    bool m_fileEnded = false;
    std::size_t m_blockSize;
};
