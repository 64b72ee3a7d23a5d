#include "LineBlocks.h"

#include <algorithm>
#include <cstring>

#include "TextLines.h"

namespace {

// The end of the last whole line in data[0, size), 0 if there is none. More
// may follow data[size - 1]: a CR there may still be followed by its LF, and
// ends no line yet. Looks no further back than `from`.
std::size_t LastLineEnd(const char* data, std::size_t from, std::size_t size) {
    for (std::size_t end = size; end > from; --end) {
        const char last = data[end - 1];
        if (last == '\n') return end;
        if (last == '\r' && end < size && data[end] != '\n') return end;
    }
    return 0;
}

}  // namespace

LineBlocks::LineBlocks(std::string_view text, std::unique_ptr<InputFile> file,
                       std::size_t blockSize)
    : m_text(text),
      m_textSize(text.size()),
      m_file(std::move(file)),
      m_blockSize(std::max<std::size_t>(blockSize, 1)) {}

LineBlocks LineBlocks::OfText(std::string_view text, std::size_t blockSize) {
    return LineBlocks(text, nullptr, blockSize);
}

LineBlocks LineBlocks::OfFile(const std::string& path, std::size_t blockSize) {
    return LineBlocks({}, std::make_unique<InputFile>(path), blockSize);
}

void LineBlocks::LimitBlockSize(std::size_t bytes) {
    m_blockSize = std::clamp<std::size_t>(bytes, 1, m_blockSize);
}

bool LineBlocks::IsSingleBlock() const {
    return (m_file ? m_file->sizeWhenOpened() : m_textSize) <= m_blockSize;
}

bool LineBlocks::Next(LineBlock& block) { return m_file ? NextOfFile(block) : NextOfText(block); }

bool LineBlocks::NextOfText(LineBlock& block) {
    if (m_text.empty()) return false;
    std::size_t end = m_text.size();
    if (end > m_blockSize) {
        end = LastLineEnd(m_text.data(), 0, m_blockSize);
        if (end == 0) {
            // One line longer than a block: the block is that line.
            end = FindLineBreak(m_text.data(), m_blockSize, m_text.size());
            if (end < m_text.size())
                end += m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n'
                           ? 2
                           : 1;
        }
    }
    block.lines = m_text.substr(0, end);
    m_text.remove_prefix(end);
    return true;
}

bool LineBlocks::NextOfFile(LineBlock& block) {
    ByteBuffer& storage = block.storage;
    storage.Clear();
    // A block holds about m_blockSize bytes, whatever the storage held before.
    std::size_t room = std::max(m_blockSize, m_carry.size());
    char* data = storage.Room(room);
    std::size_t size = m_carry.size();
    if (size > 0) std::memcpy(data, m_carry.data(), size);
    m_carry.clear();
    std::size_t searched = 0;
    for (;;) {
        // Fill the block as far as the file goes.
        while (!m_fileEnded && size < room) {
            const std::size_t got = m_file->Read(data + size, room - size);
            if (got == 0) m_fileEnded = true;
            size += got;
        }
        if (m_fileEnded) {
            block.lines = std::string_view(data, size);
            return size > 0;
        }
        const std::size_t end = LastLineEnd(data, searched, size);
        if (end > 0) {
            m_carry.assign(data + end, size - end);
            block.lines = std::string_view(data, end);
            return true;
        }
        // One line longer than the block: read on. A CR at the end is looked
        // at again, with what follows it.
        searched = size - 1;
        storage.Done(data + size);
        data = storage.Room(room) - size;
        room *= 2;
    }
}
