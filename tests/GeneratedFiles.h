#pragma once

// Helpers for the tests that check our generators reproduce the committed assets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace generated_files
{
inline std::vector<unsigned char> readFile (const std::filesystem::path& path)
{
    std::ifstream file (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (file), {} };
}

/** Runs a generator with a fresh temporary directory as its one argument and returns the
    directory, or an empty path (after a test failure) when it did not succeed. */
inline std::filesystem::path runIntoFreshDirectory (const std::string& generator)
{
    std::string dir = (std::filesystem::temp_directory_path() / "zumbelo-generated-XXXXXX").string();

    if (mkdtemp (dir.data()) == nullptr)
    {
        ADD_FAILURE() << "no temporary directory";
        return {};
    }

    const auto command = "\"" + generator + "\" \"" + dir + "\"";

    if (std::system (command.c_str()) != 0)
    {
        ADD_FAILURE() << command << " failed";
        return {};
    }

    return dir;
}
}
