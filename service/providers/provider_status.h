// What the service knows about each configured provider: when it last
// answered well or badly, and when it is asked next.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/providers/consensus.h"
#include "service/providers/provider_table.h"

namespace kelvix::service {

struct ProviderStatus {
    const Provider* provider = nullptr;
    long long lastSuccess = 0;  // unix seconds of the last good answer; 0: none yet
    long long lastFailure = 0;  // unix seconds of the last failed fetch or refused answer
    std::string lastError;      // why it failed (never holds a key)
    long long nextFetch = 0;    // unix seconds of the next fetch
    int failuresInRow = 0;
    long long failingSince = 0;  // the first failure of the failures in a row; 0: its last fetch was good
    long long newestQuote = 0;   // quote time of the newest quote of its last good answer; 0: none yet
    long long since = 0;         // when the service first ran it
};

// The configured providers' states as the server shows them (the status
// page, the metrics, the answers' freshness), beside the served rates: a
// fetch that changes no rate changes only this.
struct ProviderBoard {
    mutable std::mutex mutex;
    std::vector<ProviderStatus> providers;
    std::shared_ptr<const ConsensusBoard> consensus;  // each provider's latest quotes as last judged
};

std::vector<ProviderStatus> ReadProviderBoard(const ProviderBoard& board);
void PostProviderBoard(ProviderBoard& board, std::vector<ProviderStatus> providers);
std::shared_ptr<const ConsensusBoard> ReadConsensus(const ProviderBoard& board);
void PostConsensus(ProviderBoard& board, std::shared_ptr<const ConsensusBoard> consensus);
// The soonest next fetch of any provider on the board; 0 when there is none.
long long SoonestNextFetch(const ProviderBoard& board);

}  // namespace kelvix::service
