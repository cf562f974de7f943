// cmd: runs the command line given after /c in the working folder, splitting it by the command-line
// rules the training scripts were written for. No shell ever reads the line: a script file named by
// the first word is run by /bin/sh with the other words as its arguments, any other program is
// started directly.

#include "base/commandline.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The code of a program that cannot be found. The process status keeps its low 8 bits only.
constexpr int kNotFound = 9009;

bool endsWithNoCase(const std::string &text, const char *suffix)
{
    const std::size_t length = std::strlen(suffix);
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i])
            return false;
    }
    return true;
}

bool isRegularFile(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isExecutableFile(const std::string &path)
{
    return isRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// A word without a delimiter is looked up in the working folder, then on PATH.
std::string findProgram(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? name : std::string();
    if (isExecutableFile("./" + name))
        return "./" + name;
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + '/' + name;
        if (isExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

// Scripts are stored with CR LF line ends, and those in UTF-8 with a byte-order mark; sh gets the
// lines without the CR before each LF and without the mark.
bool readScript(const std::string &path, std::string &text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    text.clear();
    text.reserve(raw.size());
    const std::size_t start = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (std::size_t i = start; i < raw.size(); ++i) {
        if (raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] == '\n'))
            continue;
        text += raw[i];
    }
    return true;
}

[[noreturn]] void execute(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "cmd: cannot start '%s': %s\n", program.c_str(), std::strerror(errno));
    std::exit(kNotFound);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || (std::strcmp(argv[1], "/c") != 0 && std::strcmp(argv[1], "/C") != 0)) {
        std::fprintf(stderr, "Usage: cmd /c COMMAND-LINE\n");
        return 1;
    }
    const std::vector<std::string> lineWords(argv + 2, argv + argc);
    const std::string line = lineWords.size() == 1 ? lineWords.front() : rastrel::joinCommandLine(lineWords);
    const std::vector<std::string> words = rastrel::splitCommandLine(line);
    if (words.empty())
        return 0;

    const std::string &first = words.front();
    const bool script = endsWithNoCase(first, ".cmd") || endsWithNoCase(first, ".bat") || endsWithNoCase(first, ".sh");
    const std::string scriptPath = first.find('/') != std::string::npos ? first : "./" + first;
    if (script && isRegularFile(scriptPath)) {
        std::string text;
        if (!readScript(scriptPath, text)) {
            std::fprintf(stderr, "cmd: cannot read '%s': %s\n", first.c_str(), std::strerror(errno));
            return kNotFound;
        }
        // sh -c TEXT NAME ARGS: the script sees NAME as $0 and ARGS as $1...
        std::vector<std::string> shell{"sh", "-c", text};
        shell.insert(shell.end(), words.begin(), words.end());
        execute("/bin/sh", shell);
    }

    const std::string program = findProgram(first);
    if (program.empty()) {
        std::fprintf(stderr, "cmd: '%s' is not recognized as a program or script file.\n", first.c_str());
        return kNotFound;
    }
    execute(program, words);
}
