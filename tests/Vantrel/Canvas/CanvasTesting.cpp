/*
 * Turns two images into one text that says how they differ, empty when they agree closely enough.
 * Missing golden, wrong size and pixel differences are tried in that order, and the last stage
 * leaves pictures behind only when one of them set the text. In update mode the function returns
 * before any of this.
 */
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"

namespace vantrel::app::testing {

std::string compareWithGolden(const QImage& actual, const std::string& name) {
    const auto goldens = environmentFolder("VANTREL_GOLDENS_DIR");
    const auto golden = goldens / (name + ".png");
    const QImage rendered = actual.convertToFormat(QImage::Format_ARGB32);
    const char* update = std::getenv("VANTREL_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(goldens);
        return rendered.save(QString::fromStdString(golden.string()), "png")
                   ? ""
                   : "cannot write " + golden.string();
    }
    const QImage expected =
        QImage(QString::fromStdString(golden.string())).convertToFormat(QImage::Format_ARGB32);
    std::string problem;
    // Sized from the rendering, so a missing or differently sized golden still leaves a plain
    // white diff; red appears only after a pixel comparison.
    QImage diff(rendered.size(), QImage::Format_ARGB32);
    diff.fill(Qt::white);
    if (expected.isNull()) {
        problem = "no golden " + golden.string() + " (VANTREL_UPDATE_GOLDENS=1 writes it)";
    } else if (expected.size() != rendered.size()) {
        problem =
            "the golden is " + std::to_string(expected.width()) + " x " + std::to_string(expected.height());
    } else {
        qint64 differing = 0;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x)
                if (channelDistance(rendered.pixel(x, y), expected.pixel(x, y)) > 8) {
                    ++differing;
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                }
        // The sizes match here and the golden is not null, so the divisor is above zero. For 1290
        // x 2796, or 3,606,840 pixels, 18,034 differing pixels pass and 18,035 fail.
        const double share =
            static_cast<double>(differing) / (static_cast<double>(rendered.width()) * rendered.height());
        if (share > 0.005)
            problem = std::to_string(differing) + " pixels (" + std::to_string(share * 100) +
                      " %) differ by more than 8";
    }
    if (!problem.empty()) {
        const auto failures = environmentFolder("VANTREL_GOLDEN_FAILURES_DIR");
        std::filesystem::create_directories(failures);
        rendered.save(QString::fromStdString((failures / (name + ".actual.png")).string()), "png");
        diff.save(QString::fromStdString((failures / (name + ".diff.png")).string()), "png");
    }
    return problem;
}

}  // namespace vantrel::app::testing
