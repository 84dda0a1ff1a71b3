// Runs the core load against recorded lists and malloc'd blocks, so the
// state after each load (lists, table, live blocks) can be read back.
#ifndef KELVIX_TESTS_LOAD_HARNESS_H
#define KELVIX_TESTS_LOAD_HARNESS_H

#include <cstdlib>
#include <string>
#include <vector>

#include "currency/page_layout.h"
#include "ratedata/files/rate_files.h"

struct LoadHarness {
    RateTableRecord table;
    std::vector<std::string> domestic;
    std::vector<std::string> foreign;
    int liveBlocks = 0;
    bool refuseBlock = false;
    size_t blockSize = 0;
    std::vector<char> workArea;

    static void ResetLists(void* context)
    {
        auto* self = static_cast<LoadHarness*>(context);
        self->domestic.clear();
        self->foreign.clear();
    }
    static void AddName(void* context, const char* name)
    {
        auto* self = static_cast<LoadHarness*>(context);
        self->domestic.emplace_back(name);
        self->foreign.emplace_back(name);
    }
    static void* Allocate(void* context, size_t size)
    {
        auto* self = static_cast<LoadHarness*>(context);
        if (self->refuseBlock)
            return nullptr;
        ++self->liveBlocks;
        self->blockSize = size;
        return std::calloc(1, size);
    }
    static void Release(void* context, void* block)
    {
        --static_cast<LoadHarness*>(context)->liveBlocks;
        std::free(block);
    }

    RateLoadHooks Hooks() { return RateLoadHooks{this, ResetLists, AddName, Allocate, Release}; }

    // Lays out the WorkArea as the Win32 edge does (currency.dat, one spare
    // byte, rate.dat) and loads it. The spare byte is not a NUL beforehand.
    uint32_t Load(const std::string& currency, const std::string& rate)
    {
        return Run(LoadRateTableFromWorkArea, currency, rate);
    }
    // The same with the checks of a downloaded pair.
    uint32_t CheckDownload(const std::string& currency, const std::string& rate)
    {
        return Run(CheckDownloadedWorkArea, currency, rate);
    }

    using WorkAreaLoad = uint32_t (*)(RateTableRecord&, char*, uint32_t, uint32_t, const RateLoadHooks&);
    uint32_t Run(WorkAreaLoad load, const std::string& currency, const std::string& rate)
    {
        workArea.assign(currency.begin(), currency.end());
        workArea.push_back('#');
        workArea.insert(workArea.end(), rate.begin(), rate.end());
        return load(table, workArea.data(), static_cast<uint32_t>(currency.size()), static_cast<uint32_t>(rate.size()),
                    Hooks());
    }

    // True when p lies inside the current block.
    bool InBlock(const void* p) const
    {
        auto* start = reinterpret_cast<const char*>(table.codes);
        return p >= start && static_cast<const char*>(p) < start + blockSize;
    }

    ~LoadHarness() { ReleaseRateTableBlock(table, Hooks()); }
};

#endif
