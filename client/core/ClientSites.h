#pragma once

#include <QString>

// The addresses and product texts the client's windows take from the settings: the account
// site, the sister site, the partner edition's host and the portal's login host, and the
// product titles of the captions. Every address defaults to the main site, where the stand-in
// service serves all of them.
namespace qemm {

// "Client/AccountSite": the member-account site (index page, test overview, account forms,
// registration and password recovery).
QString accountSite();
// "Client/SisterSite": the sister site (online payment page, automatic login).
QString sisterSite();
// "Client/PartnerSite": the partner-portal edition's host.
QString partnerSite();
// "Client/PortalLoginSite": the partner portal's login host; defaults to the partner host.
QString portalLoginSite();
// "Client/ServiceDomain": the service's own domain, which marks its pages; the main site's host
// by default.
QString serviceDomain();

// "Texts/ProductTitle": the product's display title in the member editions' captions.
QString productTitle();
// "Texts/ProductTitleEnglish" and "Texts/ProductYears": the agent edition's caption parts.
QString productTitleEnglish();
QString productYears();
// "Texts/RegisterCaption": the caption of the free-account page.
QString registerCaption();

// The client's version text "major.minor.revision" (captions, the version label).
QString versionText();

} // namespace qemm
