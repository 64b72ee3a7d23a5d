#pragma once
// The link panel's text areas hold 8-bit text: each character is one byte of
// the system's code page (CodePage), so received bytes come back out
// unchanged. An area shows paragraphs; each line break keeps the bytes it came
// as (CR LF, CR or LF) in the format of the paragraph separator that stands
// for it, which travels with the break through editing, undo and redo. A
// break the operator types or pastes is CR LF; so are the breaks of lines set
// one at a time. The whole text is the lines joined by their own breaks, so a
// text that ends with a break shows an empty last line.

#include <QPlainTextEdit>
#include <QString>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "LineTally.h"
#include "PointRecord.h"

class QTextBlock;

// The code page of every text area; the locale's (SystemCodePage) until set.
// The window sets it once as it is built, before any text goes in.
void SetAreaCodePage(int number);
const CodePage& AreaCodePage();

// A text area whose Enter and Shift+Enter, and pasted or dropped line breaks
// (CR LF, CR, LF, U+2028 and U+2029), each make one CR LF break.
class ByteTextArea : public QPlainTextEdit {
  public:
    explicit ByteTextArea(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// A text area holds a character without a byte in the code page (typed or
// pasted). what() is the operator's message, in UTF-8, naming the area, the
// line and the character, with a name for one that shows no mark of its own.
class UnsavableText : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The area's whole text as bytes. `areaName` ("received lines") and `verb`
// ("saved", "sent") go into the message of UnsavableText, thrown at the
// first line holding a character the code page has no byte for.
std::string AreaBytes(const QPlainTextEdit& area, const QString& areaName, const QString& verb);

// One line's bytes, without its break; nullopt when a character has no byte.
std::optional<std::string> LineBytes(const QTextBlock& line);

// How a character is named in a message: "'é' (U+00E9)", or for one that shows
// nothing, "U+2028 (line separator)".
QString CharacterName(char32_t character);

// Replaces the area's text by `bytes`, each line break kept as it is.
void SetAreaBytes(QPlainTextEdit& area, std::string_view bytes);

// Replaces the area's text by `lines`, each followed by CR LF.
void SetAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines);

// Adds `lines` as new last lines, each followed by CR LF; a last line that the
// area holds without a line break is ended first.
void AppendAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines);

// Bytes as text for QPlainTextEdit::setPlainText: the code page's characters,
// CR LF, CR and LF each one paragraph break (which the area then keeps as
// CR LF; SetAreaBytes keeps each break as it came).
QString BytesToAreaText(std::string_view bytes);

// Appends received chunks at the very end of an area, whatever the caret, with
// nothing added between them and every break kept. A CR that ends one chunk
// and an LF that starts the next are one CR LF break. Everything one appender
// adds is one step of the area's undo history, after the operator's own edits.
class ChunkAppender {
  public:
    explicit ChunkAppender(QPlainTextEdit& area) : m_area(area) {}
    void Append(std::string_view chunk);

  private:
    QPlainTextEdit& m_area;
    bool m_lastWasCr = false;
    bool m_started = false;
};

// Lines and points of an area, as the coordinate file would hold them.
struct AreaCount {
    std::size_t lines = 0;
    std::size_t points = 0;
    // The points by where they came from, the observations not computed and
    // the records not read.
    LineTally tally;
};

// Counts the area's lines and the points they hold under `kind`. Each line's
// result is kept with the line until the line changes, so a count after an
// edit or an append reads only the lines that changed; a line with a
// character that has no byte counts as no point.
AreaCount CountAreaPoints(QPlainTextEdit& area, InstrumentKind kind, char decimalSeparator);
