// MakeDataDirectory under Wine: both levels made under %APPDATA%, existing
// levels accepted, and a level that cannot be made reported as failure.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "ratedata/files/rate_files_win32.h"

namespace {

// Returns the current user's application-data folder. The result of SHGetFolderPathA is not
// checked.
std::string AppData()
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// True only for an existing directory; a plain file of the same name gives false.
bool IsFolder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates or truncates an empty file, used to take a folder's name so that making that folder must
// fail. The ASSERT returns from this helper only.
void MakeFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

// Removes a test's folders and files, deepest first.
void RemoveAll(const std::string& maker, const std::string& product)
{
    // Each name is tried both as a file and as a folder because the cases leave either kind under
    // it, and calls for the absent kind simply fail. The product goes first since a folder must be
    // empty to be removed.
    DeleteFileA((maker + "\\" + product).c_str());
    RemoveDirectoryA((maker + "\\" + product).c_str());
    DeleteFileA(maker.c_str());
    RemoveDirectoryA(maker.c_str());
}

TEST(DataDirectory, MakesBothLevelsThenAcceptsThem)
{
    const std::string maker = AppData() + "\\KelvixTestMaker";
    // Clearing first keeps a leftover from an earlier run from turning the first call into a mere
    // acceptance of existing folders.
    RemoveAll(maker, "Product");
    ASSERT_FALSE(IsFolder(maker));

    char path[MAX_PATH] = "";
    ASSERT_NE(MakeDataDirectory(path, "KelvixTestMaker", "Product"), 0u);
    EXPECT_EQ(std::string(path), maker + "\\Product");
    EXPECT_TRUE(IsFolder(path));

    char again[MAX_PATH] = "";
    // A second call over folders that now exist must still succeed and give the same path.
    EXPECT_NE(MakeDataDirectory(again, "KelvixTestMaker", "Product"), 0u);
    EXPECT_STREQ(again, path);
    RemoveAll(maker, "Product");
}

TEST(DataDirectory, DataFolderIsMorvaneKelvixUnderAppData)
{
    const std::string folder = AppData() + "\\Morvane\\Kelvix";
    const bool existed = IsFolder(folder);
    // This fills the program's global DataDirectory. The folders are removed afterwards only if
    // this test made them, so existing data stays.
    ASSERT_NE(MakeDataDirectory(DataDirectory, "Morvane", "Kelvix"), 0u);
    EXPECT_EQ(std::string(DataDirectory), folder);
    EXPECT_TRUE(IsFolder(folder));
    if (!existed) {
        RemoveDirectoryA(folder.c_str());
        RemoveDirectoryA((AppData() + "\\Morvane").c_str());
    }
}

TEST(DataDirectory, LevelThatCannotBeMadeFails)
{
    struct Case {
        const char* what;
        const char* maker;
        bool fileAsMaker;
        bool fileAsProduct;
    };
    // The first maker names a folder inside one that does not exist, and the call must fail rather
    // than make the missing parent.
    const Case cases[] = {
        {"the maker's parent folder is missing", "KelvixTestMissing\\Maker", false, false},
        {"a file holds the maker's name", "KelvixTestBlocked", true, false},
        {"a file holds the product's name", "KelvixTestBlocked", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string maker = AppData() + "\\" + c.maker;
        RemoveAll(maker, "Kelvix");
        if (c.fileAsMaker)
            MakeFile(maker);
        if (c.fileAsProduct) {
            // The product case needs the maker as a real folder so that the failure comes at the
            // second level.
            ASSERT_TRUE(CreateDirectoryA(maker.c_str(), nullptr));
            MakeFile(maker + "\\Kelvix");
        }
        char path[MAX_PATH] = "";
        EXPECT_EQ(MakeDataDirectory(path, c.maker, "Kelvix"), 0u);
        // Whatever the failure, no product folder may be left behind.
        EXPECT_FALSE(IsFolder(maker + "\\Kelvix"));
        RemoveAll(maker, "Kelvix");
    }
}

}  // namespace
