#pragma once
// The four incremental upgrades, named where every subsystem can see them: the economy sells them, and
// the UI shell's tutorials teach two of them.

#include <array>

namespace heave {

enum class DataType { Income = 0, NewWorker = 1, Power = 2, Merge = 3 };

inline constexpr std::array<DataType, 4> ALL_DATA_TYPES = {DataType::Income, DataType::NewWorker,
                                                           DataType::Power, DataType::Merge};

}  // namespace heave
