// The board of the providers' states.
#include "service/providers/provider_status.h"

namespace kelvix::service {

// Returns a copy of the list taken under the board's mutex, so a caller can read it at leisure
// while a runner posts a newer list.
std::vector<ProviderStatus> ReadProviderBoard(const ProviderBoard& board)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    return board.providers;
}

void PostProviderBoard(ProviderBoard& board, std::vector<ProviderStatus> providers)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    board.providers = std::move(providers);
}

std::shared_ptr<const ConsensusBoard> ReadConsensus(const ProviderBoard& board)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    return board.consensus;
}

void PostConsensus(ProviderBoard& board, std::shared_ptr<const ConsensusBoard> consensus)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    board.consensus = std::move(consensus);
}

long long SoonestNextFetch(const ProviderBoard& board)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    // Zero doubles as "nothing chosen yet", so the first provider's time is always taken; an empty
    // board returns 0. Times 500, 300, 900 give 300.
    long long soonest = 0;
    for (const ProviderStatus& p : board.providers)
        if (soonest == 0 || p.nextFetch < soonest)
            soonest = p.nextFetch;
    return soonest;
}

}  // namespace kelvix::service
