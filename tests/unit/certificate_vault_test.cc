// The certificate-identifier vault.
#include "talmaris/certificate_vault.h"

#include <gtest/gtest.h>

#include <string>

namespace talmaris {
namespace {

// Each expected digest prefix was computed apart from the program, by
// `printf '%s_KZW_PARABOLAS_FIELD_Q733' DOMAIN | sha256sum | cut -c1-20`.
TEST(ProvisionCertificate, IsThePrefixAndTwentyDigitsOfTheDomainAndSuffixDigest) {
  struct Case {
    std::string domain;
    std::string identifier;
  };
  const Case cases[] = {
      {"", "TLS-ECC-P256-f9ced22a488260e07f35"},  // the suffix alone
      {"edge.example.com", "TLS-ECC-P256-001a5fcbf49cac936715"},
      // The domain is not normalised: case, a trailing dot and spaces count.
      {"EDGE.example.com", "TLS-ECC-P256-45d41002225b1f8674fc"},
      {"edge.example.com.", "TLS-ECC-P256-87a60841b770af99f621"},
      {" edge.example.com", "TLS-ECC-P256-4f813984e7d57ffb588e"},
      {"b\u00FCcher.example", "TLS-ECC-P256-fd20ea5e1424457ec886"},  // its UTF-8 bytes
      {std::string(500, 'x'), "TLS-ECC-P256-3756e057e5c4b154d03a"},  // over several blocks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("domain '" + c.domain + "'");
    EXPECT_EQ(provision_certificate(c.domain), c.identifier);
    EXPECT_EQ(provision_certificate(c.domain), provision_certificate(c.domain));
  }
}

TEST(ProvisionCertificate, NamesItsFixedParts) {
  EXPECT_EQ(CURVE_SUFFIX, "_KZW_PARABOLAS_FIELD_Q733");
  EXPECT_EQ(CERTIFICATE_PREFIX, "TLS-ECC-P256-");
  EXPECT_EQ(CERTIFICATE_HEX_DIGITS, 20u);
}

}  // namespace
}  // namespace talmaris
