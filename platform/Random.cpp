/*
 * One process-wide 64-bit Mersenne Twister, seeded once from std::random_device on first use,
 * feeds every draw; Random_Seed makes the draws after it repeatable.
 */
#include "platform/Random.h"

#include <random>

namespace {

std::mt19937_64& Generator()
{
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

} // namespace

double Random_Next()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(Generator());
}

qint64 Random_Between(qint64 low, qint64 high)
{
    // The range includes both ends: Random_Between(1, 6) can return 1 or 6.
    return std::uniform_int_distribution<qint64>(low, high)(Generator());
}

void Random_Seed(quint64 seed)
{
    Generator().seed(seed);
}
