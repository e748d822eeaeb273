/*
 * Gives a test its own folder on disk and helpers that read and write whole files as unchanged
 * bytes. The folder lasts only as long as its TempDir object, so paths taken from it must not
 * outlive that object.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vexo::test {

// A fresh folder for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        std::string name
            = (std::filesystem::temp_directory_path() / "vexo-platform-XXXXXX").string();
        // mkdtemp overwrites the six X characters in name's own buffer, so the real path is known
        // only after this call.
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = name;
    }
    ~TempDir()
    {
        std::error_code ignored;
        // A test may have left a folder read-only; removal needs write permission on it.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored)) {
            // is_directory follows links, so without the second check the permissions of a link's
            // target outside the folder would change.
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                    std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace vexo::test
