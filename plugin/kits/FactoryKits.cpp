#include "FactoryKits.h"

#include "BinaryData.h"

#include <algorithm>

namespace
{
const std::array<FactoryKit, 1> kitTable {{
    { 2, "TR8 Kit1", "TR8", "Kit-1",
      { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" },
      {{ { BinaryData::temp_binary_data_9,  BinaryData::temp_binary_data_9Size },
         { BinaryData::temp_binary_data_16, BinaryData::temp_binary_data_16Size },
         { BinaryData::temp_binary_data_21, BinaryData::temp_binary_data_21Size },
         { BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size },
         { BinaryData::temp_binary_data_2,  BinaryData::temp_binary_data_2Size },
         { BinaryData::temp_binary_data_3,  BinaryData::temp_binary_data_3Size },
         { BinaryData::temp_binary_data_11, BinaryData::temp_binary_data_11Size },
         { BinaryData::temp_binary_data_7,  BinaryData::temp_binary_data_7Size } }},
      { 0, 0, 0, 0, 0, 0, 0, 0 } },
}};
}

const FactoryKit* FactoryKit::find (int number)
{
    const auto kit = std::find_if (kitTable.begin(), kitTable.end(),
                                   [number] (const FactoryKit& k) { return k.number == number; });
    return kit != kitTable.end() ? &*kit : nullptr;
}

namespace KitMenus
{
const std::array<const char*, 34> kitNames {
    "TR Kit1", "TR Kit2", "TR 2Toms", "TR wRim", "TR AddClap", "TR Basic", "TR AddRide",
    "TR CowConga", "TR RideConga", "TR 3Toms", "TR Snares", "TR OpenHats", "TR BMix", "TR KickMix",
    "AL KitBasic", "AL Kit2", "AL wRim", "AL Tamb", "AL Bell", "AL Mix1", "AL Mix2", "AL Congas",
    "DB Basic", "DB Toms", "DB Toms2", "DB wClap", "DB Kicks", "DB Overall",
    "NordKit1", "Nord Zapp", "Metallic", "Nord Perc", "Nord Mix", "FX Drums"
};

const std::array<const char*, 4> machineNames { "Roland TR8", "Alesis H16-B", "Drumbrute", "Nord Drum" };
}
