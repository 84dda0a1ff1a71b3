// Replacing currency.dat and rate.dat by a downloaded pair in steps that a
// crash can stop anywhere, and the recovery that finishes or undoes them.
// The order is what makes recovery possible: the old rates move aside to
// rate.old only once the new pair is written, flushed and checked, so
// rate.old on disk means "a whole new pair is on its way in".
#include "ratedata/files/data_pair.h"

void DiscardNewPair(const DataFileOps& ops)
{
    ops.remove(ops.context, NEW_CURRENCY_FILE_NAME);
    ops.remove(ops.context, NEW_RATE_FILE_NAME);
}

namespace {

// A rename that is done, or was done before (its source is gone).
bool MovedOrGone(const DataFileOps& ops, const char* from, const char* to)
{
    return ops.move(ops.context, from, to) != FileResult::FAILED;
}

// Puts the old rates back over whatever rate.dat is now; the old
// currency.dat has not been touched. 0 when rate.old could not be moved.
uint32_t PutOldRatesBack(const DataFileOps& ops)
{
    if (ops.move(ops.context, OLD_RATE_FILE_NAME, RATE_FILE_NAME) != FileResult::DONE)
        return 0;
    DiscardNewPair(ops);
    return 1;
}

}  // namespace

uint32_t ReplaceDataPair(const DataFileOps& ops)
{
    const FileResult aside = ops.move(ops.context, RATE_FILE_NAME, OLD_RATE_FILE_NAME);
    // Without former rates, a former currency.dat is no pair, and would make
    // one with the new rates if the last step failed: it goes first.
    if (aside == FileResult::FAILED ||
        (aside == FileResult::MISSING && ops.remove(ops.context, CURRENCY_FILE_NAME) == FileResult::FAILED)) {
        DiscardNewPair(ops);
        return 0;
    }
    if (ops.move(ops.context, NEW_RATE_FILE_NAME, RATE_FILE_NAME) == FileResult::DONE &&
        ops.move(ops.context, NEW_CURRENCY_FILE_NAME, CURRENCY_FILE_NAME) == FileResult::DONE) {
        // The new pair is in place. A rate.old that stays is removed later.
        ops.remove(ops.context, OLD_RATE_FILE_NAME);
        return 1;
    }
    if (aside == FileResult::DONE) {
        PutOldRatesBack(ops);  // on failure the files stay for RecoverDataPair
        return 0;
    }
    ops.remove(ops.context, RATE_FILE_NAME);  // new rates beside no currency file
    DiscardNewPair(ops);
    return 0;
}

uint32_t RecoverDataPair(const DataFileOps& ops)
{
    const FileResult old = ops.exists(ops.context, OLD_RATE_FILE_NAME);
    if (old == FileResult::MISSING) {
        DiscardNewPair(ops);  // a download that never reached its replacement
        return 1;
    }
    if (old == FileResult::FAILED)
        return 0;
    // A replacement under way. Its steps run in order, so it is finished only
    // from a state they pass through: rate.new beside currency.new, or the new
    // rates already in rate.dat. A currency.new that is gone while rate.new is
    // still there, or new rates in neither file, were not moved by it (removed
    // by something else): undo.
    const FileResult newRates = ops.exists(ops.context, NEW_RATE_FILE_NAME);
    const FileResult newCurrencies = ops.exists(ops.context, NEW_CURRENCY_FILE_NAME);
    const FileResult movedRates =
        newRates == FileResult::MISSING ? ops.exists(ops.context, RATE_FILE_NAME) : FileResult::MISSING;
    if (newRates == FileResult::FAILED || newCurrencies == FileResult::FAILED || movedRates == FileResult::FAILED)
        return 0;
    const bool inOrder =
        newRates == FileResult::DONE ? newCurrencies == FileResult::DONE : movedRates == FileResult::DONE;
    if (inOrder && MovedOrGone(ops, NEW_RATE_FILE_NAME, RATE_FILE_NAME) &&
        MovedOrGone(ops, NEW_CURRENCY_FILE_NAME, CURRENCY_FILE_NAME)) {
        ops.remove(ops.context, OLD_RATE_FILE_NAME);
        return 1;
    }
    return PutOldRatesBack(ops);
}

uint32_t PrepareDataPair(const DataFileOps& ops)
{
    // A rate.old that could not be removed would pass for a replacement under
    // way once the next download has written its files.
    return RecoverDataPair(ops) && ops.exists(ops.context, OLD_RATE_FILE_NAME) == FileResult::MISSING;
}
