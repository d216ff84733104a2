/*
 * Builds the sentences the revenue tab shows in place of a chart by joining fixed wording with the
 * counts and identifiers passed in. The two diagnostic functions sort a PullDiagnostic into all
 * failed, all unpublished or mixed, in that order; for a pull of at least one day they pick the
 * same case, so a change to one has to be made in the other. The failure reasons come as a list
 * whose first entry is left to another box, and the rest are returned and counted here. The cause
 * lists are constant tables handed out by reference.
 */
#include "Vantrel/Revenue/RevenuePanelTexts.hpp"

#include "Vantrel/Revenue/RevenueTabRules.hpp"

namespace vantrel::app {

// The plural follows dayCount, the number printed next to the noun: 1 of 30 gives "1 of 30 days"
// and 0 of 1 gives "0 of 1 day".
std::string RevenuePanelTexts::noSalesBody(std::int64_t okDays, std::int64_t dayCount) {
    return "Apple published " + std::to_string(okDays) + " of " + std::to_string(dayCount) + " day" +
           RevenueTabRules::plural(dayCount) +
           " and every report came back empty. Try widening the range to 90 days if you expect activity "
           "earlier "
           "than that.";
}

std::string RevenuePanelTexts::unmatchedBody(std::int64_t rowCount, std::int64_t okDays,
                                             const ManagedApp& app) {
    // Rows and days take their plurals separately, so one row over three days reads "1 sales row
    // across 3 days". An empty App Store ID is written as "not set" so that the brackets do not
    // stand empty.
    return "Apple returned " + std::to_string(rowCount) + " sales row" + RevenueTabRules::plural(rowCount) +
           " across " + std::to_string(okDays) + " day" + RevenueTabRules::plural(okDays) +
           " for this vendor, but none of them attribute to " + app.displayName +
           ". The dashboard matches rows by your App Store ID (" +
           (app.appStoreId.empty() ? std::string("not set") : app.appStoreId) +
           ") and by SKU equal to your bundle id (" + app.bundleId + ").";
}

std::string RevenuePanelTexts::appleIdentifiersFootnote(const ManagedApp& app) {
    // The other sentence opens with the ID itself and would name nothing without one, so the user
    // is sent to the place where it is entered.
    if (app.appStoreId.empty())
        return "This app has no App Store ID set \u2014 open its Settings tab to add it.";
    return "If " + app.appStoreId +
           " isn't in the list, this vendor has rows for OTHER apps but no rows for this one. Wider range "
           "may help.";
}

std::string RevenuePanelTexts::skusFootnote(const ManagedApp& app) {
    return "If your app's SKU on App Store Connect is one of these but isn't '" + app.bundleId +
           "', update either ManagedApp.bundleId (in the app's Settings tab) or the SKU on App Store Connect "
           "\u2014 they need to match for the row to attribute to this app.";
}

// Both tests also ask for a count above zero, so a diagnostic of zero days gets the last headline.
std::string RevenuePanelTexts::diagnosticHeadline(const PullDiagnostic& d) {
    if (everyDayFailed(d))
        return "Every day's report returned an error";
    if (everyDayUnpublished(d))
        return "Apple hasn't published any reports for this window";
    return "No usable reports landed";
}

std::string RevenuePanelTexts::diagnosticExplanation(const PullDiagnostic& d) {
    // All three outcomes compare a count with totalDays: 7 failed of 7 ends here, while 5 failed
    // and 2 unpublished of 7 reach the mixed text at the end.
    if (d.totalDays == d.failedDays)
        return "Vantrel asked Apple for " + std::to_string(d.failedDays) +
               " days of sales reports and every single request errored. That points at a credential or "
               "vendor-number problem rather than 'no sales' \u2014 Apple would normally answer with a small "
               "empty "
               "report, not an error.";
    if (d.totalDays == d.notYetPublishedDays)
        return "Apple returned 'no report yet' for all " + std::to_string(d.totalDays) +
               " days. That's normal for a brand-new vendor with no sales history, OR if the Vendor # is "
               "wrong "
               "(Apple 404s instead of erroring). Double-check the Vendor # in Settings \u2014 small typos "
               "are the "
               "most common cause here.";
    // The three counts are printed as they come and are not checked to add up to totalDays.
    return "Mixed result across the window. " + std::to_string(d.okDays) + " ok \u00B7 " +
           std::to_string(d.notYetPublishedDays) + " not yet published \u00B7 " +
           std::to_string(d.failedDays) +
           " failed. Refresh later \u2014 recent days often appear T+1 or T+2.";
}

std::vector<std::string> RevenuePanelTexts::otherFailureReasons(const PullDiagnostic& d) {
    // Besides having nothing to return, a short list must stop here because begin() + 1 on an
    // empty vector is undefined.
    if (d.failureReasons.size() < 2)
        return {};
    return {d.failureReasons.begin() + 1, d.failureReasons.end()};
}

// Counts through otherFailureReasons so that the number agrees with the list: three reasons give
// "(2)", one or none gives "(0)".
std::string RevenuePanelTexts::otherFailureLabel(const PullDiagnostic& d) {
    return "Other failure reasons (" + std::to_string(otherFailureReasons(d).size()) + ")";
}

const std::vector<RevenuePanelTexts::Cause>& RevenuePanelTexts::commonCauses() {
    // Built on the first call and kept until the program ends, so a caller may hold on to the
    // reference. Cause stores bare pointers, so its fields must point at text that lives as long,
    // as string literals do.
    static const std::vector<Cause> causes = {
        {"number", "Vendor # off by a digit",
         "App Store Connect \u2192 Payments and Financial Reports \u2014 the footer shows the exact number. "
         "Copy-paste it; mis-typing one digit makes Apple 404 every report request."},
        {"key.horizontal.fill", "API key role lacks Sales access",
         "Sales reports require 'Finance' or 'Account Holder' role on the ASC API key. 'App Manager' / "
         "'Developer' keys can pull metadata but Apple refuses sales reports. Check ASC \u2192 Users and "
         "Access "
         "\u2192 Integrations and either raise this key's role or create a Finance-scoped one."},
        {"clock.fill", "Daily reports lag",
         "Apple publishes daily T+1 (sometimes T+2). If you just published the app today, give it a day or "
         "two "
         "before expecting reports."}};
    return causes;
}

const std::vector<RevenuePanelTexts::Cause>& RevenuePanelTexts::lookingWrongCauses() {
    // The vendor number and the reporting delay also appear in commonCauses in other words, so new
    // advice on either has to be written in both tables.
    static const std::vector<Cause> causes = {
        {"number", "Wrong Vendor #",
         "Apple returns 404 ('no report exists') instead of an explicit error when the vendor number doesn't "
         "match any team. Sanity-check the number in App Store Connect \u2192 Payments and Financial Reports "
         "footer."},
        {"clock.fill", "Brand-new vendor",
         "If you haven't shipped anything yet, or your first sale was inside the last few days, Apple "
         "genuinely "
         "hasn't generated daily reports yet."}};
    return causes;
}

}  // namespace vantrel::app
