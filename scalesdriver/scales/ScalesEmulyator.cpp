#include "ScalesEmulyator.h"

#include <chrono>
#include <cmath>

ScalesEmulyator::ScalesEmulyator() {
    Connect();
}

int ScalesEmulyator::Connect() {
    // Nanoseconds rather than seconds, so scales opened within one second do not read alike.
    m_random.seed(
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    return 0;
}

int ScalesEmulyator::Below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

int ScalesEmulyator::GetWeight(double& weight, double& price, double& cost, int& stable) {
    stable = Below(5) == 0 ? 0 : 1;
    Below(105000); // drawn and not used, so the sequence of draws stays that of the scale it imitates
    switch (Below(4)) {
    case 0:
        weight = 0.08 + Below(30) * 0.001;
        break;
    case 1:
        weight = 2 + Below(1000) * 0.001;
        break;
    case 2:
        weight = 19 + Below(3000) * 0.001;
        break;
    default:
        weight = 95 + Below(10000) * 0.001;
        break;
    }
    price = m_nPrice < 0 ? Below(99999) * 0.01 : m_nPrice * 0.01;
    cost = std::trunc(price * 100 * weight) / 100;
    return Below(10) == 0 ? 3 : 0;
}

int ScalesEmulyator::PressT() {
    return 0;
}

int ScalesEmulyator::SetZero() {
    return 5;
}

int ScalesEmulyator::SetPrice(int price) {
    m_nPrice = price;
    return 0;
}

int ScalesEmulyator::GetLinkState() const {
    return 0;
}
