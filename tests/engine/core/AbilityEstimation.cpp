#include "tests/engine/core/AbilityEstimation.h"

#include "common/Numeric.h"

#include <algorithm>
#include <cmath>

namespace qemtest {

namespace {

// The item count is kept in a 16-bit field by the windows that fill the arrays.
constexpr qsizetype kMaxDichotomousItems = 32767;

constexpr double kMleThetaLimit = 3.5;
constexpr double kMleStepLimit = 0.5;
constexpr int kMlePassLimit = 100; // the counter runs 0..100, so at most 101 passes
constexpr double kInformationFloor = 0.01;

constexpr double kGrmThetaLimit = 3.0;
constexpr int kGrmPassLimit = 100;

constexpr double kStopStep = 0.001;
// Probabilities are kept inside the open interval so that no term divides by (nearly) zero.
constexpr double kProbabilityLow = 0.00001;
constexpr double kProbabilityHigh = 0.99999;

template <typename T>
qsizetype upperBound(const QVector<T>& values)
{
    return values.size() - 1;
}

double logistic(double a, double theta, double b)
{
    return 1.0 / (1.0 + std::exp(-a * (theta - b)));
}

double round4(double value)
{
    return common::num::roundHalfEven(value, 4);
}

// Writes the three rounded outputs; refuses values that are not numbers rather than
// reporting them as an estimate.
bool deliver(double theta, double information, double& outTheta, double& outInformation, double& outStandardError)
{
    const double standardError = 1.0 / std::sqrt(information);
    if (!std::isfinite(theta) || !std::isfinite(information) || !std::isfinite(standardError))
        return false;
    outTheta = round4(theta);
    outInformation = round4(information);
    outStandardError = round4(standardError);
    return true;
}

bool allDigits(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

} // namespace

bool GetTheta(const QString& responses, const QVector<double>& a, const QVector<double>& b,
              const QVector<double>& c, double& theta, double& information, double& standardError)
{
    const qsizetype n = responses.size();
    if (upperBound(a) != n || upperBound(b) != n)
        return false;
    if (!allDigits(responses))
        return false;
    // An empty text holds no answer to estimate from.
    if (n == 0)
        return false;
    return GetThetaMLE(responses, a, b, c, theta, information, standardError);
}

bool GetThetaMLE(const QString& responses, const QVector<double>& a, const QVector<double>& b,
                 const QVector<double>& c, double& theta, double& information, double& standardError)
{
    const qsizetype n = responses.size();
    if (n == 0 || n > kMaxDichotomousItems)
        return false;
    if (upperBound(a) < n || upperBound(b) < n)
        return false;
    // A guessing array without item entries means the two-parameter model.
    const bool threeParameter = upperBound(c) > 0;
    if (threeParameter && upperBound(c) < n)
        return false;

    QVector<double> u(n + 1, 0.0);
    qsizetype right = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        if (responses.at(i - 1) == u'1') {
            u[i] = 1.0;
            ++right;
        }
    }

    double th = 0.0;
    double info = 0.0; // all right or all wrong: no sum is formed, the floor applies
    if (right == n) {
        th = kMleThetaLimit;
    } else if (right == 0) {
        th = -kMleThetaLimit;
    } else {
        int pass = 0;
        do {
            double l1 = 0.0;
            double sum = 0.0;
            for (qsizetype i = 1; i <= n; ++i) {
                const double p = logistic(a[i], th, b[i]);
                if (!threeParameter) {
                    l1 += a[i] * (u[i] - p);
                    sum += a[i] * a[i] * p * (1.0 - p);
                } else {
                    double pStar = c[i] + (1.0 - c[i]) * p;
                    if (pStar <= 0.0)
                        pStar = kProbabilityLow;
                    else if (pStar >= 1.0)
                        pStar = kProbabilityHigh;
                    const double ratio = p / pStar;
                    l1 += a[i] * (u[i] - pStar) * ratio;
                    sum += a[i] * a[i] * pStar * (1.0 - pStar) * ratio * ratio;
                }
            }
            if (sum == 0.0)
                return false;
            double step = l1 / sum;
            if (std::fabs(step) >= kMleStepLimit)
                step = step > 0.0 ? kMleStepLimit : -kMleStepLimit;
            th += step;
            info = sum; // taken at the θ before this pass's step
            if (std::fabs(step) < kStopStep)
                break;
            ++pass;
        } while (pass <= kMlePassLimit);
    }

    th = std::clamp(th, -kMleThetaLimit, kMleThetaLimit);
    if (info < kInformationFloor)
        info = kInformationFloor;
    return deliver(th, info, theta, information, standardError);
}

namespace {

// One item's cumulative probabilities P*(0..K+1) and weights W*(0..K+1) at θ.
void cumulative(double a, const double* thresholds, int k, double theta, QVector<double>& pStar, QVector<double>& w)
{
    pStar[0] = 1.0;
    pStar[k + 1] = 0.0;
    for (int j = 1; j <= k; ++j)
        pStar[j] = logistic(a, theta, thresholds[j - 1]);
    for (int j = 0; j <= k + 1; ++j)
        w[j] = pStar[j] * (1.0 - pStar[j]);
}

// Item i's K thresholds, read from the texts once: the windows estimate after every answer
// with the same texts, and reading them again each time cost far more than the estimate.
struct ThresholdTable {
    QStringList texts; // the texts these numbers were read from (items 1..n of them)
    qsizetype items = 0;
    int k = 0;
    QVector<double> b; // item i's thresholds at [(i - 1) * k, i * k)
    bool ok = false;
};

// The thresholds of items 1..n, or null when an item's text holds fewer than K numbers (K
// read from item 1's text) or one that is no number. The last table read is kept; the window
// thread is the only caller, each thread keeps its own.
const ThresholdTable* thresholdTable(const QStringList& thresholds, qsizetype n)
{
    thread_local ThresholdTable cached;
    // Equal lists compare in a moment when they share their data, as a caller's unchanged
    // list does with the copy kept here.
    if (cached.items == n && cached.texts == thresholds)
        return cached.ok ? &cached : nullptr;

    ThresholdTable table;
    table.texts = thresholds;
    table.items = n;
    table.k = int(thresholds.at(1).count(u'#')) + 1;
    table.b.reserve(n * table.k);
    table.ok = true;
    for (qsizetype i = 1; i <= n && table.ok; ++i) {
        const QStringList parts = thresholds.at(i).split(u'#');
        if (parts.size() < table.k) {
            table.ok = false;
            break;
        }
        for (int j = 0; j < table.k; ++j) {
            bool ok = false;
            const double value = common::num::toDouble(parts.at(j), &ok);
            if (!ok) {
                table.ok = false;
                break;
            }
            table.b.append(value);
        }
    }
    cached = std::move(table);
    return cached.ok ? &cached : nullptr;
}

} // namespace

bool GetThetaGRM(const QString& responses, const QVector<double>& a, const QStringList& thresholds,
                 double& theta, double& information, double& standardError)
{
    const qsizetype n = responses.size();
    if (n == 0)
        return false;
    if (upperBound(a) < n || upperBound(thresholds) < n)
        return false;
    if (!allDigits(responses))
        return false;

    const ThresholdTable* table = thresholdTable(thresholds, n);
    if (!table)
        return false;
    const int k = table->k;
    const QVector<double>& b = table->b;

    QVector<int> x(n + 1, 0);
    double digitSum = 0.0;
    for (qsizetype i = 1; i <= n; ++i) {
        x[i] = responses.at(i - 1).unicode() - u'0';
        digitSum += x[i];
    }

    double th = 3.7 * (digitSum / (4.0 * double(n)) - 0.5);
    QVector<double> pStar(k + 2);
    QVector<double> w(k + 2);

    if (QString(responses).remove(QString::number(k)).isEmpty()) {
        th = kGrmThetaLimit;
    } else if (QString(responses).remove(u'0').isEmpty()) {
        th = -kGrmThetaLimit;
    } else {
        for (int pass = 0; pass < kGrmPassLimit; ++pass) {
            double l1 = 0.0;
            double l2 = 0.0;
            for (qsizetype i = 1; i <= n; ++i) {
                const int cat = x[i];
                if (cat > k)
                    continue;
                cumulative(a[i], b.constData() + (i - 1) * k, k, th, pStar, w);
                const double p = pStar[cat] - pStar[cat + 1];
                if (p < kProbabilityLow || p > kProbabilityHigh)
                    continue;
                const double d = w[cat] - w[cat + 1];
                const double e = w[cat] * (1.0 - 2.0 * pStar[cat]) - w[cat + 1] * (1.0 - 2.0 * pStar[cat + 1]);
                l1 += a[i] * d / p;
                l2 += a[i] * a[i] * (e / p - d * d / (p * p));
            }
            if (l2 == 0.0)
                return false;
            const double delta = l1 / l2;
            th -= delta;
            if (std::fabs(delta) < kStopStep)
                break;
        }
    }

    th = std::clamp(th, -kGrmThetaLimit, kGrmThetaLimit);

    // Test information at the final θ: every item, every category, whatever was answered and
    // however unlikely; only the passes above leave unlikely answers out. A category that
    // cannot occur (equal thresholds) divides by zero: no estimate.
    double info = 0.0;
    for (qsizetype i = 1; i <= n; ++i) {
        cumulative(a[i], b.constData() + (i - 1) * k, k, th, pStar, w);
        for (int j = 0; j <= k; ++j) {
            const double p = pStar[j] - pStar[j + 1];
            if (p == 0.0)
                return false;
            const double d = w[j] - w[j + 1];
            info += a[i] * a[i] * d * d / p;
        }
    }
    if (info == 0.0)
        return false;
    return deliver(th, info, theta, information, standardError);
}

} // namespace qemtest
