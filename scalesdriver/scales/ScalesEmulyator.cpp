#include "ScalesEmulyator.h"

#include <chrono>

ScalesEmulyator::ScalesEmulyator() {
    Connect();
}

ScalesResult ScalesEmulyator::Connect() {
    // Nanoseconds rather than seconds, so scales opened within one second do not read alike.
    m_random.seed(
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    return ScalesResult::Ok;
}

int ScalesEmulyator::Below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

ScalesResult ScalesEmulyator::GetWeight(double& weight, double& price, double& cost, int& stable) {
    stable = Below(5) == 0 ? 0 : 1;
    Below(105000); // drawn and not used, so the sequence of draws stays that of the scale it imitates
    // Grams and hundredths as integers: truncating the floating product would lose a hundredth now and
    // then (2.098 kg at 150.00 would cost 314.69).
    long long grams = 0;
    switch (Below(4)) {
    case 0:
        grams = 80 + Below(30);
        break;
    case 1:
        grams = 2000 + Below(1000);
        break;
    case 2:
        grams = 19000 + Below(3000);
        break;
    default:
        grams = 95000 + Below(10000);
        break;
    }
    const long long hundredths = m_price < 0 ? Below(99999) : m_price;
    weight = static_cast<double>(grams) / 1000.0;
    price = static_cast<double>(hundredths) / 100.0;
    // The cost is rounded down to whole hundredths, as a scale's display shows it.
    const long long costHundredths = hundredths * grams / 1000;
    cost = static_cast<double>(costHundredths) / 100;
    return Below(10) == 0 ? ScalesResult::NoAnswer : ScalesResult::Ok;
}

ScalesResult ScalesEmulyator::PressT() {
    return ScalesResult::Ok;
}

ScalesResult ScalesEmulyator::SetZero() {
    return ScalesResult::NotSupported;
}

ScalesResult ScalesEmulyator::SetPrice(int price) {
    m_price = price;
    return ScalesResult::Ok;
}

int ScalesEmulyator::GetLinkState() const {
    return IScalesLink::kLinkOpen;
}
