#include "platform/store/Resources.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/Log.h"

namespace heave {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view DEFAULT_EXTENSION = ".json";
constexpr std::size_t MAX_NAME_IN_LOG = 120;

std::mutex& RootMutex() {
    static std::mutex mutex;
    return mutex;
}

fs::path& ChosenRoot() {
    static fs::path root;
    return root;
}

// The automatic lookup's answer and the root's canonical form, found once: every resource read asks
// for them (a session reads about seventy), and the lookup costs a dozen file system calls.
struct RootFacts {
    bool Found = false;
    fs::path Root;
    bool Resolved = false;  // the folder existed when last asked
    fs::path Canonical;
};
RootFacts& Facts() {
    static RootFacts facts;
    return facts;
}

fs::path ExeDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Names come from data and commands, so the log gets them on one line and cut short.
std::string Printable(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size() && i < MAX_NAME_IN_LOG; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (name.size() > MAX_NAME_IN_LOG) out += "...";
    return out;
}

bool HasDotDotSegment(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The checks that need no file system.
bool IsWellFormed(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    return !HasDotDotSegment(name);
}

// The files a name may stand for, the preferred one first.
std::array<fs::path, 2> CandidateFiles(std::string_view name) {
    const fs::path exact{std::string(name)};
    fs::path withDefault = exact;
    withDefault += DEFAULT_EXTENSION;
    if (exact.has_extension()) return {exact, withDefault};
    return {withDefault, exact};
}

bool IsWithin(const fs::path& canonicalRoot, const fs::path& canonicalPath) {
    return std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalPath.begin(),
                         canonicalPath.end())
               .first == canonicalRoot.end();
}

// Whether `relative` under `canonicalRoot` stays inside it once every symbolic link is followed.
bool ResolvesInside(const fs::path& canonicalRoot, const fs::path& relative) {
    // A well-formed name has no ".." segment, so only a link on the way can lead out: with none among
    // the parts that exist (a missing part has nothing below it), the path is inside as it stands.
    fs::path walked = canonicalRoot;
    bool linked = false;
    for (const fs::path& part : relative) {
        walked /= part;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(walked, ec);
        if (ec || !fs::exists(status)) break;
        if (fs::is_symlink(status)) {
            linked = true;
            break;
        }
    }
    if (!linked) return true;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(canonicalRoot / relative, ec);
    return !ec && IsWithin(canonicalRoot, resolved);
}

// Root() made canonical, or empty when the folder cannot be resolved (it does not exist).
fs::path CanonicalRoot() {
    const fs::path root = Resources::Root();
    std::lock_guard lock(RootMutex());
    RootFacts& facts = Facts();
    if (facts.Resolved && facts.Root == root) return facts.Canonical;
    std::error_code ec;
    fs::path canonical = fs::canonical(root, ec);
    if (ec) return {};  // asked again next time: the folder may yet appear
    facts.Root = root;
    facts.Canonical = std::move(canonical);
    facts.Resolved = true;
    return facts.Canonical;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    // Straight from the descriptor, in blocks: a stream's set-up costs more than a small file's read,
    // and a session reads about seventy.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    std::array<char, 16384> block;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got > 0) {
            text.append(block.data(), static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

}  // namespace

void Resources::SetRoot(fs::path dir) {
    std::error_code ec;
    // Made absolute now, so a later change of working folder does not move it.
    if (!dir.empty()) {
        fs::path absolute = fs::absolute(dir, ec);
        if (!ec) dir = std::move(absolute);
    }
    std::lock_guard lock(RootMutex());
    ChosenRoot() = std::move(dir);
    Facts() = {};
}

fs::path Resources::Root() {
    {
        std::lock_guard lock(RootMutex());
        if (!ChosenRoot().empty()) return ChosenRoot();
        if (Facts().Found) return Facts().Root;
    }
    std::vector<fs::path> candidates;
    if (const fs::path exeDir = ExeDir(); !exeDir.empty()) {
        candidates.push_back(exeDir / "resources");
        candidates.push_back(exeDir / ".." / "share" / "heave" / "resources");
    }
#ifdef HEAVE_INSTALL_RESOURCES
    candidates.emplace_back(HEAVE_INSTALL_RESOURCES);
#endif
#ifdef HEAVE_SOURCE_RESOURCES
    candidates.emplace_back(HEAVE_SOURCE_RESOURCES);
#endif
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (!fs::is_directory(candidate, ec)) continue;
        fs::path found = candidate.lexically_normal();
        std::lock_guard lock(RootMutex());
        Facts().Found = true;
        Facts().Root = found;
        return found;
    }
    return {};  // looked for again next time
}

bool Resources::IsSafeName(std::string_view name) {
    if (!IsWellFormed(name)) return false;
    const fs::path root = CanonicalRoot();
    if (root.empty()) return true;  // no folder: nothing to escape from, and nothing will load
    for (const fs::path& file : CandidateFiles(name))
        if (!ResolvesInside(root, file)) return false;
    return true;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    if (!IsSafeName(name)) {
        Log::Error("Resources: refused the name \"{}\"", Printable(name));
        return std::nullopt;
    }
    const fs::path root = Root();
    if (root.empty()) {
        Log::Warning("Resources: \"{}\" not found: there is no resources folder", Printable(name));
        return std::nullopt;
    }
    for (const fs::path& file : CandidateFiles(name)) {
        // IsSafeName has followed the links already: the path is read as it stands.
        std::error_code ec;
        const fs::path path = root / file;
        if (!fs::is_regular_file(path, ec)) continue;
        if (std::optional<std::string> text = ReadFile(path)) return text;
        Log::Error("Resources: \"{}\" could not be read", Printable(name));
        return std::nullopt;
    }
    Log::Warning("Resources: \"{}\" not found in {}", Printable(name), root.string());
    return std::nullopt;
}

}  // namespace heave
