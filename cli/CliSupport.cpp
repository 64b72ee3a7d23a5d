// What every command of quorvane-cli shares: its words read into options,
// flags and file names, the file name count, the instrument and decimal
// separator options, and its help text.

#include <iostream>

#include "Cli.h"
#include "Instruments.h"
#include "NumberText.h"

// An option given an empty value, as in "--name=", counts as given: it returns "" and not the
// fallback.
std::string CliArgs::get(const std::string& name, const std::string& fallback) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

CliArgs ParseCliArgs(const std::vector<std::string>& words,
                     const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flagOptions) {
    CliArgs args;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" is shorter than two characters and so stays a file name, which lets it stand
        // for standard input or output. A word with a single dash, such as "-x", is a file name
        // too, and after "--" so is any word.
        if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            args.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = word;
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so "--header=a=b" gives the name "--header" and the value
        // "a=b". The name keeps its dashes, so the option sets and every later lookup must spell
        // them.
        if (auto eq = word.find('='); eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
            hasValue = true;
        }
        if (flagOptions.count(name)) {
            if (hasValue) throw CliUsageError("option " + name + " takes no value");
            args.flags.insert(name);
        } else if (valueOptions.count(name)) {
            if (!hasValue) {
                if (i + 1 >= words.size()) throw CliUsageError("option " + name + " needs a value");
                // The next word is the value whatever it looks like, even with leading dashes; the
                // increment keeps the loop from reading it again as a word of its own.
                value = words[++i];
            }
            // An option given twice keeps its last value.
            args.options[name] = value;
        } else {
            throw CliUsageError("unknown option " + name);
        }
    }
    return args;
}

void NeedPositional(const CliArgs& args, std::size_t count) {
    if (args.positional.size() != count)
        throw CliUsageError("expects " + std::to_string(count) + " file names, got " +
                            std::to_string(args.positional.size()));
}

bool PrintCommandHelp(const CliArgs& args, const std::string& usage, const std::string& text,
                      const std::string& options) {
    // To be asked before NeedPositional, since "COMMAND --help" comes without file names and would
    // fail the count. The flag gets here only when the command lists "--help" among its
    // flagOptions.
    if (!args.flags.count("--help")) return false;
    std::cout << "Usage: quorvane-cli " << usage << "\n\n" << text << "\nOptions:\n" << options;
    return true;
}

char CliDecimalSeparator(const CliArgs& args) {
    if (!args.has("--decimal-separator")) return LocaleDecimalSeparator();
    const std::string s = args.get("--decimal-separator", ".");
    // The size counts bytes, so an empty value is refused, and so is a character that takes
    // several bytes in UTF-8.
    if (s.size() != 1) throw CliUsageError("--decimal-separator takes one character");
    return s[0];
}

std::string InstrumentOptionHelp() {
    const std::string indent(26, ' ');
    // A word and its index stay on one line: joined by a byte the words
    // never hold until laid out.
    std::string text = InstrumentWordList(true) + "; default " + Instruments().front().CliWord;
    // The search resumes at the byte just overwritten; as that is no longer a space, it moves on
    // to the next match and the loop ends.
    for (std::size_t at = 0; (at = text.find(" (", at)) != std::string::npos;) text[at] = '\x01';
    // Words laid out in the help's column, lines of at most 79 characters.
    std::string help = "  --instrument KIND       ";
    // As wide as the indent, 26 characters, so that the words of the first line start in the same
    // column as those below.
    std::size_t lineLength = help.size();
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        for (char& c : word)
            if (c == '\x01') c = ' ';
        // The 1 is the space before the word: at length 70 a word of 8 makes 79 and fits, one of 9
        // wraps. A line without words never wraps, so an overlong word gets a line to itself.
        if (!first && lineLength + 1 + word.size() > 79) {
            help += "\n" + indent;
            lineLength = indent.size();
            first = true;
        }
        if (!first) {
            help += ' ';
            ++lineLength;
        }
        help += word;
        lineLength += word.size();
        first = false;
        // After the last word this is one past the text's size, which ends the loop.
        at = end + 1;
    }
    return help + "\n";
}

InstrumentKind CliInstrument(const CliArgs& args) {
    // Without the option this is the word of the table's first row, so the loop returns that row's
    // kind at once.
    const std::string s = args.get("--instrument", Instruments().front().CliWord);
    // The number is compared as text, so "1" can match a kind but "01" cannot.
    for (const Instrument& instrument : Instruments())
        if (s == instrument.CliWord || s == std::to_string(static_cast<int>(instrument.Kind)))
            return instrument.Kind;
    throw CliUsageError("unknown instrument '" + s + "' (" + InstrumentWordList(false) + ")");
}
