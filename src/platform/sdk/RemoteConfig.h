#pragma once
// Stand-in for the publisher's remote-configuration service: serves values from a local JSON document.
//
// Document: {"userTag": "...", "values": {"key": VALUE, ...}} where VALUE is a string, a number, a boolean,
// or an object/array (served as its compact JSON text). A document that does not parse or has another shape
// logs one error and leaves the service empty, so every reader gets its own default.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace heave {

class RemoteConfig {
public:
    /// The process-wide service handle; always available, empty until a document is loaded.
    static RemoteConfig& GetInstance();

    /// All key names currently held.
    std::vector<std::string> GetKeys() const;
    bool HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

    /// Typed reads: `def` when the key is absent or its text is not of the type. Numbers are read the same
    /// way in every locale; non-finite numbers count as unreadable. Bools are true/false in any case.
    std::string Get(std::string_view key, std::string_view def) const;
    int GetInt(std::string_view key, int def) const;
    bool GetBool(std::string_view key, bool def) const;
    float GetFloat(std::string_view key, float def) const;

    /// Label of the user's configuration segment (may be empty).
    std::string userTag;

    /// Replaces everything held with the document in `path`; false (and nothing held) when it is absent
    /// or bad.
    bool LoadFromFile(const std::string& path);
    /// Replaces everything held with `text`; `source` names it in the error line.
    bool LoadFromText(std::string_view text, std::string_view source = "remote config text");

    void Clear();
    /// Changes whenever the values do (a load or a clear): what was read before may be kept until then.
    std::uint64_t Revision() const { return m_revision; }

private:
    std::map<std::string, std::string, std::less<>> m_values;
    std::uint64_t m_revision = 0;
};

}  // namespace heave
