// The certificate-identifier vault.
#include "talmaris/certificate_vault.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/sha256.h"

namespace talmaris {
namespace {

TEST(ProvisionCertificate, IsThePrefixAndTwentyDigitsOfTheDomainAndSuffixDigest) {
  const std::string domains[] = {"",
                                 "edge.example.com",
                                 "EDGE.example.com",
                                 "edge.example.com.",
                                 " edge.example.com",
                                 "b\u00FCcher.example",
                                 std::string(500, 'x')};
  for (const std::string& domain : domains) {
    SCOPED_TRACE("domain '" + domain + "'");
    const std::string identifier = provision_certificate(domain);
    ASSERT_EQ(identifier.size(), 33u);
    EXPECT_EQ(identifier.substr(0, 13), "TLS-ECC-P256-");
    EXPECT_EQ(identifier.substr(13), hex_lower(sha256({domain + std::string(CURVE_SUFFIX)})).substr(0, 20));
    EXPECT_EQ(provision_certificate(domain), identifier);
  }
}

TEST(ProvisionCertificate, EmptyDomainGivesTheDigestOfTheSuffixAlone) {
  EXPECT_EQ(CURVE_SUFFIX, "_KZW_PARABOLAS_FIELD_Q733");
  EXPECT_EQ(provision_certificate(""),
            "TLS-ECC-P256-" + hex_lower(sha256({"_KZW_PARABOLAS_FIELD_Q733"})).substr(0, 20));
}

TEST(ProvisionCertificate, DomainIsNotNormalised) {
  const std::string plain = provision_certificate("edge.example.com");
  for (const char* variant : {"EDGE.example.com", "Edge.Example.Com", "edge.example.com.", " edge.example.com"}) {
    EXPECT_NE(provision_certificate(variant), plain) << variant;
  }
}

}  // namespace
}  // namespace talmaris
