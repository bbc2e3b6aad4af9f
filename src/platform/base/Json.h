#pragma once
// The JSON serializer for records.
//
// A record is a plain struct with public fields, each with a default member initializer, declared next to
// the struct with nlohmann's macro:
//
//     struct BonusRecord { float Multiplier = 1.0f; std::uint64_t Cost = 100; BonusKind Kind =
//     BonusKind::Speed; }; NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BonusRecord, Multiplier, Cost,
//     Kind)
//
// The default member initializers matter: nlohmann fills a missing member from a default-initialized
// record, so a field without one would come back indeterminate.
//
// Field names are the keys, enumerations are their integer values, members missing from a text keep the
// constructor's values and unknown members are ignored. Never declare an enumeration with
// NLOHMANN_JSON_SERIALIZE_ENUM: the stored form of an enumeration is its integer.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#if JSON_DISABLE_ENUM_SERIALIZATION
#error "Records store enumerations as integers: nlohmann's enum conversion must stay enabled"
#endif

namespace heave::Json {

/// Deepest nesting of objects and arrays a document may have; the top-level object counts as 1.
constexpr int MaxDepth = 64;

/// Parses `text` and checks it is a JSON object no deeper than MaxDepth. The depth is refused while
/// parsing, so a hostile document never builds its whole tree. Never throws.
std::optional<nlohmann::json> ParseObject(std::string_view text, std::string* error = nullptr);

/// Whether `text` is the JSON document `null` (blanks around it allowed): a document of nothing, which
/// readers take as no value rather than as a malformed one.
bool IsNull(std::string_view text);

/// Nesting depth of `value`: 0 for a scalar, 1 for an object or array of scalars, and so on.
int Depth(const nlohmann::json& value);

namespace Detail {

/// Path of the first number in `given` that the record could not hold as written: a fraction or an
/// out-of-range value in an integer field, a negative value in an unsigned one. `stored` is the record
/// serialized again; empty when every number survived.
std::string LossyNumber(const nlohmann::json& given, const nlohmann::json& stored);

/// Checks `given` against `layout`, the record converted once from `given` with its fractions zeroed
/// (ZeroedFloats), so every number slot shows its kind, list elements included. Where the layout holds an
/// integer, a whole float is rewritten as that integer and a fraction or an out-of-range float is
/// refused (its path returned), so no float-to-integer cast ever runs on such a value. A boolean where
/// the layout holds a number is refused too (nlohmann would read it as 0 or 1).
std::string FitNumbers(nlohmann::json& given, const nlohmann::json& layout);

/// A copy of `value` with every floating-point number replaced by 0.0, which any number field can take.
nlohmann::json ZeroedFloats(const nlohmann::json& value);

/// The one-line reason of a caught exception, without nlohmann's "[json.exception...]" prefix.
std::string Reason(const std::exception& e);

/// Compact text of a serialized record, or "" (and an error log) when it is no object, is too deep or
/// holds a NaN or infinity.
std::string DumpRecord(const nlohmann::json& value);

void LogToJsonFailure(std::string_view reason);

inline void SetError(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
}

}  // namespace Detail

/// Parses `text` as a T. Returns nullopt, with a one-line reason in *error when given, when the text is
/// not JSON, its top level is not an object, it nests deeper than MaxDepth, or a member has the wrong
/// type (including numbers the field cannot hold). Never throws and never logs: the caller decides
/// what a bad document means.
template <class T>
std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
    std::optional<nlohmann::json> document = ParseObject(text, error);
    if (!document) return std::nullopt;
    try {
        // A first conversion with every fraction zeroed runs no risky cast and shows each number slot's kind.
        const nlohmann::json layout(Detail::ZeroedFloats(*document).template get<T>());
        if (std::string path = Detail::FitNumbers(*document, layout); !path.empty()) {
            Detail::SetError(error,
                             "member " + path + " has the wrong type: its value does not fit the field");
            return std::nullopt;
        }
        T record = document->template get<T>();
        if (std::string path = Detail::LossyNumber(*document, nlohmann::json(record)); !path.empty()) {
            Detail::SetError(error,
                             "member " + path + " has the wrong type: its value does not fit the field");
            return std::nullopt;
        }
        return record;
    } catch (const std::exception& e) {
        Detail::SetError(error, "a member has the wrong type: " + Detail::Reason(e));
    } catch (...) {
        Detail::SetError(error, "a member could not be read");
    }
    return std::nullopt;
}

/// Compact JSON of `record`. A record whose text could not be read back is refused: one nested deeper than
/// MaxDepth, one that is not an object, one holding a NaN or infinity (JSON has no such number). Then it
/// returns "" and logs an error; an owner saving a record should keep its previous text in that case.
template <class T>
std::string ToJson(const T& record) {
    try {
        return Detail::DumpRecord(nlohmann::json(record));
    } catch (const std::exception& e) {
        Detail::LogToJsonFailure(Detail::Reason(e));
    } catch (...) {
        Detail::LogToJsonFailure("unknown exception");
    }
    return {};
}

}  // namespace heave::Json
