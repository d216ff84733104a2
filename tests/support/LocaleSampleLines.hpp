// tests/support/LocaleSampleLines.hpp
//
// One line of screenshot copy in each of the 40 App Store locales, in the locales' order, for drawing
// every script the store uses. Header-only.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace vantrel::testing {

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kLocaleSampleLines{{
    {"ar-SA",
     "\u0627\u0634\u062D\u0646 \u0623\u0633\u0631\u0639 \u0645\u0646 \u0623\u064A \u0648\u0642\u062A "
     "\u0645\u0636\u0649"},
    {"ca", "Publica m\u00E9s r\u00E0pid que mai"},
    {"cs", "Vyd\u00E1vejte rychleji ne\u017E kdy d\u0159\u00EDv"},
    {"da", "Udgiv hurtigere end nogensinde"},
    {"de-DE", "Schneller ver\u00F6ffentlichen als je zuvor"},
    {"el",
     "\u0394\u03B7\u03BC\u03BF\u03C3\u03B9\u03B5\u03CD\u03C3\u03C4\u03B5 \u03C0\u03B9\u03BF "
     "\u03B3\u03C1\u03AE\u03B3\u03BF\u03C1\u03B1 \u03B1\u03C0\u03CC \u03C0\u03BF\u03C4\u03AD"},
    {"en-AU", "Ship faster than ever"},
    {"en-CA", "Ship faster than ever"},
    {"en-GB", "Ship faster than ever"},
    {"en-US", "Ship faster than ever"},
    {"es-ES", "Publica m\u00E1s r\u00E1pido que nunca"},
    {"es-MX", "Lanza m\u00E1s r\u00E1pido que nunca"},
    {"fi", "Julkaise nopeammin kuin koskaan"},
    {"fr-CA", "Publiez plus vite que jamais"},
    {"fr-FR", "Publiez plus rapidement que jamais"},
    {"he",
     "\u05E4\u05E8\u05E1\u05DE\u05D5 \u05DE\u05D4\u05E8 \u05D9\u05D5\u05EA\u05E8 \u05DE\u05D0\u05D9 "
     "\u05E4\u05E2\u05DD"},
    {"hi",
     "\u092A\u0939\u0932\u0947 \u0938\u0947 \u0915\u0939\u0940\u0902 \u0924\u0947\u091C\u093C "
     "\u092A\u094D\u0930\u0915\u093E\u0936\u093F\u0924 \u0915\u0930\u0947\u0902"},
    {"hr", "Objavljujte br\u017Ee nego ikad"},
    {"hu", "Publik\u00E1lj gyorsabban, mint valaha"},
    {"id", "Rilis lebih cepat dari sebelumnya"},
    {"it", "Pubblica pi\u00F9 velocemente che mai"},
    {"ja", "\u3053\u308C\u307E\u3067\u4EE5\u4E0A\u306B\u901F\u304F\u30EA\u30EA\u30FC\u30B9"},
    {"ko", "\uADF8 \uC5B4\uB290 \uB54C\uBCF4\uB2E4 \uBE60\uB974\uAC8C \uCD9C\uC2DC\uD558\uC138\uC694"},
    {"ms", "Terbitkan lebih pantas daripada sebelum ini"},
    {"nl-NL", "Publiceer sneller dan ooit"},
    {"no", "Publiser raskere enn noen gang"},
    {"pl", "Publikuj szybciej ni\u017C kiedykolwiek"},
    {"pt-BR", "Publique mais r\u00E1pido do que nunca"},
    {"pt-PT", "Publique mais depressa do que nunca"},
    {"ro", "Public\u0103 mai repede ca oric\u00E2nd"},
    {"ru",
     "\u0412\u044B\u043F\u0443\u0441\u043A\u0430\u0439\u0442\u0435 "
     "\u0431\u044B\u0441\u0442\u0440\u0435\u0435, \u0447\u0435\u043C "
     "\u043A\u043E\u0433\u0434\u0430-\u043B\u0438\u0431\u043E"},
    {"sk", "Vyd\u00E1vajte r\u00FDchlej\u0161ie ako kedyko\u013Evek predt\u00FDm"},
    {"sr",
     "\u041E\u0431\u0458\u0430\u0432\u0459\u0443\u0458\u0442\u0435 \u0431\u0440\u0436\u0435 "
     "\u043D\u0435\u0433\u043E \u0438\u043A\u0430\u0434"},
    {"sv", "Publicera snabbare \u00E4n n\u00E5gonsin"},
    {"th",
     "\u0E40\u0E1C\u0E22\u0E41\u0E1E\u0E23\u0E48\u0E44\u0E14\u0E49\u0E40\u0E23\u0E47\u0E27\u0E01\u0E27\u0E48"
     "\u0E32\u0E17\u0E35\u0E48\u0E40\u0E04\u0E22"},
    {"tr", "Her zamankinden daha h\u0131zl\u0131 yay\u0131nlay\u0131n"},
    {"uk",
     "\u0412\u0438\u043F\u0443\u0441\u043A\u0430\u0439\u0442\u0435 \u0448\u0432\u0438\u0434\u0448\u0435, "
     "\u043D\u0456\u0436 \u0431\u0443\u0434\u044C-\u043A\u043E\u043B\u0438"},
    {"vi", "Ph\u00E1t h\u00E0nh nhanh h\u01A1n bao gi\u1EDD h\u1EBFt"},
    {"zh-Hans", "\u6BD4\u4EE5\u5F80\u66F4\u5FEB\u5730\u53D1\u5E03"},
    {"zh-Hant", "\u6BD4\u4EE5\u5F80\u66F4\u5FEB\u5730\u767C\u4F48"},
}};

}  // namespace vantrel::testing
