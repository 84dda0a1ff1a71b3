// Joining data folder paths: one backslash between the parts, never past the
// buffer, the path left as it was when the result would not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ratedata/files/data_path.h"

namespace {

TEST(DataPath, AppendsWithOneBackslashWithinTheBuffer)
{
    struct Case {
        const char* path;
        const char* name;
        size_t capacity;
        bool fits;
        const char* result;
    };
    const Case cases[] = {
        {"C:\\Users\\me\\AppData\\Roaming", "Morvane", 260, true, "C:\\Users\\me\\AppData\\Roaming\\Morvane"},
        {"C:\\", "Morvane", 260, true, "C:\\Morvane"},
        {"", "rate.dat", 260, true, "rate.dat"},
        {"C:\\a", "b", 7, true, "C:\\a\\b"},  // exactly the capacity with its NUL
        {"C:\\a", "bc", 7, false, "C:\\a"},
        {"C:\\a", "b", 6, false, "C:\\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.name);
        char path[300];
        std::memset(path, '#', sizeof path);
        std::strcpy(path, c.path);
        EXPECT_EQ(AppendPath(path, c.capacity, c.name) != 0, c.fits);
        EXPECT_STREQ(path, c.result);
        EXPECT_EQ(path[c.capacity], '#') << "wrote past the buffer";
    }
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(AppendPath(unterminated, sizeof unterminated, "x"), 0u);
}

TEST(DataPath, JoinCopiesTheDirectoryFirst)
{
    char path[17];
    EXPECT_TRUE(JoinPath(path, sizeof path, "D:\\data", "rate.dat"));  // 16 characters and the NUL
    EXPECT_STREQ(path, "D:\\data\\rate.dat");
    EXPECT_FALSE(JoinPath(path, sizeof path, "D:\\data\\longer", "xy"));
    EXPECT_FALSE(JoinPath(path, sizeof path, "D:\\0123456789abcdef", "x"));
}

}  // namespace
