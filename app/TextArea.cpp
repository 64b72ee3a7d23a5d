#include "TextArea.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <memory>

#include "Instruments.h"
#include "LineReader.h"
#include "PointList.h"

namespace {

const CodePage* g_codePage = nullptr;

// The break before a paragraph, kept in the character format of the
// paragraph separator itself: that format goes wherever the separator goes,
// through deletions, undo and redo, while a paragraph's block format is
// copied to the new half when it is split. No property is CR LF, so typed
// breaks and those of plain text need nothing.
const int kBreakProperty = QTextFormat::UserProperty + 0x51;
enum BreakKind { kCrLf = 0, kLf = 1, kCr = 2 };

QTextCharFormat BreakFormat(BreakKind kind) {
    QTextCharFormat format;
    if (kind != kCrLf) format.setProperty(kBreakProperty, static_cast<int>(kind));
    return format;
}

BreakKind BreakBefore(const QTextBlock& block) {
    switch (block.charFormat().intProperty(kBreakProperty)) {
        case kLf:
            return kLf;
        case kCr:
            return kCr;
        default:
            return kCrLf;
    }
}

const char* BreakBytes(BreakKind kind) {
    switch (kind) {
        case kLf:
            return "\n";
        case kCr:
            return "\r";
        default:
            return "\r\n";
    }
}

QString Decode(std::string_view bytes) {
    const CodePage& page = AreaCodePage();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) *out++ = QChar(page.ToCharacter(static_cast<unsigned char>(c)));
    return text;
}

// Inserts `bytes` at the cursor: the text between breaks in the plain format,
// each break as a paragraph separator that keeps its kind. A CR at the very
// end stays a CR break. Returns whether the bytes end with a CR.
bool InsertBytes(QTextCursor& cursor, std::string_view bytes) {
    const QTextCharFormat plain;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        if (i > start) cursor.insertText(Decode(bytes.substr(start, i - start)), plain);
        BreakKind kind = c == '\n' ? kLf : kCr;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            kind = kCrLf;
            ++i;
        }
        cursor.insertBlock(QTextBlockFormat(), BreakFormat(kind));
        start = i + 1;
    }
    if (start < bytes.size()) cursor.insertText(Decode(bytes.substr(start)), plain);
    return !bytes.empty() && bytes.back() == '\r';
}

// Inserts typed or pasted text at the cursor, every kind of break as CR LF.
void InsertTypedText(QTextCursor& cursor, const QString& text) {
    const QTextCharFormat plain;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            continue;
        if (i > start) cursor.insertText(text.mid(start, i - start), plain);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        cursor.insertBlock(QTextBlockFormat(), BreakFormat(kCrLf));
        start = i + 1;
    }
    if (start < text.size()) cursor.insertText(text.mid(start), plain);
    cursor.endEditBlock();
}

bool LastLineIsOpen(const QPlainTextEdit& area) {
    return !area.document()->lastBlock().text().isEmpty();
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += line;
        joined += "\r\n";
    }
    return joined;
}

// Appends `bytes` at the end of the area as one edit.
void AppendBytes(QPlainTextEdit& area, std::string_view bytes) {
    if (bytes.empty()) return;
    QTextCursor cursor(area.document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    InsertBytes(cursor, bytes);
    cursor.endEditBlock();
}

struct CharacterNameRow {
    char32_t character;
    const char* name;
};

// Characters that show no mark of their own, or only a blank.
const CharacterNameRow kInvisibleNames[] = {
    {0x00A0, "no-break space"},
    {0x00AD, "soft hyphen"},
    {0x034F, "combining grapheme joiner"},
    {0x061C, "Arabic letter mark"},
    {0x180E, "Mongolian vowel separator"},
    {0x2000, "en quad"},
    {0x2001, "em quad"},
    {0x2002, "en space"},
    {0x2003, "em space"},
    {0x2004, "three-per-em space"},
    {0x2005, "four-per-em space"},
    {0x2006, "six-per-em space"},
    {0x2007, "figure space"},
    {0x2008, "punctuation space"},
    {0x2009, "thin space"},
    {0x200A, "hair space"},
    {0x200B, "zero width space"},
    {0x200C, "zero width non-joiner"},
    {0x200D, "zero width joiner"},
    {0x200E, "left-to-right mark"},
    {0x200F, "right-to-left mark"},
    {0x2028, "line separator"},
    {0x2029, "paragraph separator"},
    {0x202A, "left-to-right embedding"},
    {0x202B, "right-to-left embedding"},
    {0x202C, "pop directional formatting"},
    {0x202D, "left-to-right override"},
    {0x202E, "right-to-left override"},
    {0x202F, "narrow no-break space"},
    {0x205F, "medium mathematical space"},
    {0x2060, "word joiner"},
    {0x2066, "left-to-right isolate"},
    {0x2067, "right-to-left isolate"},
    {0x2068, "first strong isolate"},
    {0x2069, "pop directional isolate"},
    {0x3000, "ideographic space"},
    {0xFEFF, "zero width no-break space"},
};

const char* CategoryName(char32_t character) {
    switch (QChar::category(character)) {
        case QChar::Separator_Space:
            return "a space";
        case QChar::Separator_Line:
            return "a line separator";
        case QChar::Separator_Paragraph:
            return "a paragraph separator";
        case QChar::Other_Control:
            return "a control character";
        case QChar::Other_Format:
            return "an invisible format character";
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return "a combining mark";
        case QChar::Other_PrivateUse:
            return "a private-use character";
        case QChar::Other_Surrogate:
            return "half of a character";
        case QChar::Other_NotAssigned:
            return "an unassigned character";
        default:
            return nullptr;
    }
}

// What the last count of a document found, and how far the document has
// stayed as it was since: a count after an append then reads only the new
// lines, one after an edit in the middle walks the kept results of all.
class CountCache : public QObject {
  public:
    explicit CountCache(QTextDocument* document) : QObject(document) {
        setObjectName(QStringLiteral("quorvaneCountCache"));
        // Forget the kept results of the lines an edit touched.
        connect(document, &QTextDocument::contentsChange, this,
                [this, document](int position, int, int charsAdded) {
                    firstChange = std::min(firstChange, position);
                    QTextBlock block = document->findBlock(position);
                    const QTextBlock last = document->findBlock(position + charsAdded);
                    for (; block.isValid(); block = block.next()) {
                        block.setUserState(-1);
                        block.setUserData(nullptr);
                        if (block == last) break;
                    }
                });
    }

    bool valid = false;
    InstrumentKind kind = InstrumentKind::Sokkia;
    std::size_t blocks = 0;  // blocks counted, the last one included
    int lastBlockNumber = 0;
    int lastBlockPosition = 0;
    LineTally tally;       // of every block counted
    LineTally beforeLast;  // of the blocks before the last, for a count from it
    int firstChange = 0;   // the first position changed since the count
    // For a reader that carries state: the reader and the state key at the
    // start of the last block counted.
    std::unique_ptr<LineReader> lastReader;
    std::uint64_t lastKey = 0;
};

CountCache& CacheOf(QTextDocument* document) {
    if (auto* cache = document->findChild<QObject*>(QStringLiteral("quorvaneCountCache"),
                                                    Qt::FindDirectChildrenOnly))
        return *static_cast<CountCache*>(cache);
    return *new CountCache(document);
}

// The points `block` holds under `kind`, from its kept result when it has
// one. Per line, two bits for each instrument: known, and holds a point; a
// line of several points is read again each time.
std::size_t LinePoints(QTextBlock& block, InstrumentKind kind, char decimalSeparator) {
    const int known = 1 << (2 * static_cast<int>(kind));
    const int holds = known << 1;
    int state = block.userState();
    if (state < 0) state = 0;
    if (state & known) return (state & holds) != 0 ? 1 : 0;
    const std::optional<std::string> bytes = LineBytes(block);
    const std::size_t points = bytes ? CountPoints(*bytes, kind, decimalSeparator) : 0;
    if (points <= 1) block.setUserState(state | known | (points == 1 ? holds : 0));
    return points;
}

// What a line was found to hold under a reader that carries state: what it
// gave, and the state key it was read under. The key stands for
// the state: a hash of every line before it that may change the state, so a
// line is read again when one of those changes, and only then.
class StatefulLine : public QTextBlockUserData {
  public:
    InstrumentKind kind = InstrumentKind::Sokkia;
    bool mayChange = false;  // the line may change the state
    std::uint64_t hash = 0;  // of the line's bytes, where it may
    std::uint64_t key = 0;   // the state key the line was read under
    LineCount count;         // its views into `kept` where it has texts
    // The texts the count shows; none for the many lines that have none (a
    // pointer keeps every line's record small).
    std::unique_ptr<const KeptLineCount> kept;
};

std::uint64_t BytesHash(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

// What `block` gives read by `reader` (in the state before the line), whose
// key is `key`; takes the reader and the key past the line. The count's
// views hold while the block is unchanged.
LineCount StatefulLineCount(QTextBlock& block, InstrumentKind kind, LineReader& reader,
                            std::uint64_t& key, char decimalSeparator) {
    auto* line = static_cast<StatefulLine*>(block.userData());
    std::optional<std::string> bytes;
    if (line == nullptr || line->kind != kind || line->key != key) {
        bytes = LineBytes(block);
        if (line == nullptr) {
            line = new StatefulLine;
            block.setUserData(line);
        }
        line->kind = kind;
        line->key = key;
        line->mayChange = bytes && reader.MayChangeState(*bytes);
        line->hash = line->mayChange ? BytesHash(*bytes) : 0;
        line->count = {};
        line->kept.reset();
        if (bytes) {
            line->count = CountLine(reader.Read(*bytes), decimalSeparator);
            if (KeptLineCount::HasTexts(line->count)) {
                line->kept = std::make_unique<const KeptLineCount>(line->count);
                line->count = line->kept->Count();
            }
        }
    } else if (line->mayChange) {
        bytes = LineBytes(block);
        if (bytes) reader.Advance(*bytes);
    }
    if (line->mayChange) key = (key ^ line->hash) * 0x9e3779b97f4a7c15u + 1;
    return line->count;
}

}  // namespace

void SetAreaCodePage(int number) { g_codePage = &CodePage::Get(number); }

const CodePage& AreaCodePage() {
    if (g_codePage == nullptr) g_codePage = &CodePage::Get(SystemCodePage());
    return *g_codePage;
}

ByteTextArea::ByteTextArea(QWidget* parent) : QPlainTextEdit(parent) {}

void ByteTextArea::keyPressEvent(QKeyEvent* event) {
    const bool isBreak = event->matches(QKeySequence::InsertParagraphSeparator) ||
                         event->matches(QKeySequence::InsertLineSeparator);
    if (isBreak && !isReadOnly()) {
        // The plain edit would make Shift+Enter a U+2028 inside the line, and
        // copy the break format of the paragraph the caret is in.
        QTextCursor cursor = textCursor();
        InsertTypedText(cursor, QStringLiteral("\n"));
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ByteTextArea::insertFromMimeData(const QMimeData* source) {
    // An empty clipboard (on X, once the program that filled it has gone)
    // gives data without a single format, on which the plain edit's paste
    // crashes.
    if (source == nullptr || source->formats().isEmpty()) return;
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    InsertTypedText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString CharacterName(char32_t character) {
    const QString code = QStringLiteral("%1")
                             .arg(static_cast<unsigned>(character), 4, 16, QLatin1Char('0'))
                             .toUpper();
    for (const CharacterNameRow& row : kInvisibleNames)
        if (row.character == character)
            return QStringLiteral("U+%1 (%2)").arg(code, QLatin1String(row.name));
    if (const char* name = CategoryName(character))
        return QStringLiteral("U+%1 (%2)").arg(code, QLatin1String(name));
    return QStringLiteral("'%1' (U+%2)").arg(QString::fromUcs4(&character, 1), code);
}

std::optional<std::string> LineBytes(const QTextBlock& line) {
    const CodePage& page = AreaCodePage();
    const QString text = line.text();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const std::optional<unsigned char> byte = page.ToByte(c.unicode());
        if (!byte || c.isSurrogate()) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string AreaBytes(const QPlainTextEdit& area, const QString& areaName, const QString& verb) {
    const CodePage& page = AreaCodePage();
    std::string bytes;
    const QTextDocument* document = area.document();
    bytes.reserve(static_cast<std::size_t>(document->characterCount()) + document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin()) bytes += BreakBytes(BreakBefore(block));
        // QTextBlock::text() keeps every character as typed; the document's
        // plain text would turn U+00A0 into a blank.
        const QString line = block.text();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t c = line[i].unicode();
            if (c < 0x80) {
                bytes += static_cast<char>(c);
                continue;
            }
            if (const std::optional<unsigned char> byte = page.ToByte(c);
                byte && !QChar::isSurrogate(c)) {
                bytes += static_cast<char>(*byte);
                continue;
            }
            char32_t character = c;
            if (QChar::isHighSurrogate(c) && i + 1 < line.size() &&
                QChar::isLowSurrogate(line[i + 1].unicode()))
                character = QChar::surrogateToUcs4(c, line[i + 1].unicode());
            const QString message =
                QStringLiteral("Line %1 of the %2 holds a character that cannot be %3: %4")
                    .arg(block.blockNumber() + 1)
                    .arg(areaName, verb, CharacterName(character));
            throw UnsavableText(message.toStdString());
        }
    }
    return bytes;
}

QString BytesToAreaText(std::string_view bytes) {
    const CodePage& page = AreaCodePage();
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            text += QLatin1Char('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            text += QLatin1Char('\n');
        } else {
            text += QChar(page.ToCharacter(static_cast<unsigned char>(c)));
        }
    }
    return text;
}

void SetAreaBytes(QPlainTextEdit& area, std::string_view bytes) {
    area.clear();
    AppendBytes(area, bytes);
}

void SetAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines) {
    SetAreaBytes(area, JoinedLines(lines));
}

void AppendAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text = JoinedLines(lines);
    if (LastLineIsOpen(area)) text.insert(0, "\r\n");
    AppendBytes(area, text);
}

void ChunkAppender::Append(std::string_view chunk) {
    if (chunk.empty()) return;
    QTextDocument* document = m_area.document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // The first append starts the receive's undo step; the others join it.
    if (m_started)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    m_started = true;
    if (m_lastWasCr && chunk.front() == '\n') {
        // The CR that ended the last chunk and this LF are one CR LF break.
        const int separator = document->lastBlock().position() - 1;
        QTextCursor breakCursor(document);
        breakCursor.setPosition(separator);
        breakCursor.setPosition(separator + 1, QTextCursor::KeepAnchor);
        breakCursor.setCharFormat(BreakFormat(kCrLf));
        chunk.remove_prefix(1);
    }
    m_lastWasCr = InsertBytes(cursor, chunk);
    cursor.endEditBlock();
    QScrollBar* bar = m_area.verticalScrollBar();
    bar->setValue(bar->maximum());
}

AreaCount CountAreaPoints(QPlainTextEdit& area, InstrumentKind kind, char decimalSeparator) {
    QTextDocument* document = area.document();
    CountCache& cache = CacheOf(document);
    QTextBlock block = document->begin();
    std::unique_ptr<LineReader> reader = MakeLineReader(kind, decimalSeparator);
    const bool carriesState = reader->CarriesState();
    std::uint64_t key = 0;
    if (cache.valid && cache.kind == kind && cache.firstChange >= cache.lastBlockPosition &&
        (!carriesState || cache.lastReader)) {
        // Only the last line counted, or lines after it, have changed.
        block = document->findBlockByNumber(cache.lastBlockNumber);
        cache.blocks -= 1;
        cache.tally = cache.beforeLast;
        if (carriesState) {
            reader = cache.lastReader->Clone();
            key = cache.lastKey;
        }
    } else {
        cache.blocks = 0;
        cache.tally = {};
    }
    for (; block.isValid(); block = block.next()) {
        const bool last = !block.next().isValid();
        if (last) {
            cache.beforeLast = cache.tally;
            if (carriesState) {
                cache.lastReader = reader->Clone();
                cache.lastKey = key;
            }
        }
        const LineCount count =
            carriesState
                ? StatefulLineCount(block, kind, *reader, key, decimalSeparator)
                : LineCount{static_cast<std::uint32_t>(LinePoints(block, kind, decimalSeparator)),
                            0,
                            0,
                            0,
                            {},
                            std::nullopt};
        cache.tally.Add(static_cast<std::size_t>(block.blockNumber()) + 1, count);
        ++cache.blocks;
    }
    cache.lastBlockNumber = document->lastBlock().blockNumber();
    cache.lastBlockPosition = document->lastBlock().position();
    cache.valid = true;
    cache.kind = kind;
    cache.firstChange = std::numeric_limits<int>::max();

    AreaCount count;
    count.tally = cache.tally;
    count.points = count.tally.Points();
    count.lines = cache.blocks;
    // An empty piece after the last break is no line.
    if (document->lastBlock().text().isEmpty()) --count.lines;
    return count;
}
