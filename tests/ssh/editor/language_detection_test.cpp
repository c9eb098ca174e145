/*
 * Checks how a path, and optionally the start of the file's text, lead to a language id. Two of
 * the tests walk a table of cases through detect and compare the id alone, so a new rule is
 * covered by adding a row. The last test reads labels through of and pins the size and both ends
 * of the catalogue.
 */
#include "ssh/editor/language_detection.h"
#include <gtest/gtest.h>
#include "support/qt_printers.h"

namespace quorindal {
namespace {

// With no head given, the name alone decides. Folders before the name are ignored, letter case
// does not matter for endings ("component.TSX" is typescript), and an unknown ending, an empty one
// or a path that ends in a slash falls back to plaintext.
TEST(LanguageDetection, FromTheName) {
  const std::pair<QString, QString> cases[] = {
      {"Dockerfile.prod", "dockerfile"},
      {"app.dockerfile", "dockerfile"},
      {"Makefile.am", "makefile"},
      {"view.blade.php", "php"},
      {".env.staging", "properties"},
      {".env", "properties"},
      {"README", "markdown"},
      {"CHANGELOG", "markdown"},
      {"LICENSE", "plaintext"},
      {"archive.", "plaintext"},
      {"data.unknownext", "plaintext"},
      {"/srv/app/CMakeLists.txt", "cmake"},
      {"/etc/nginx/nginx.conf", "nginx"},
      {"notes.TXT", "plaintext"},
      {".vimrc", "vim"},
      {".bashrc", "bash"},
      {".htaccess", "apache"},
      {".gitignore", "plaintext"},
      {"component.TSX", "typescript"},
      {"x.erb", "erb"},
      {"~/.ssh/config", "plaintext"},
      {"app.service", "ini"},
      {"dir/", "plaintext"},
  };
  for (const auto& [path, id] : cases) EXPECT_EQ(LanguageDetection::detect(path).id, id) << path.toStdString();
}

TEST(LanguageDetection, TheHeadDecidesBeforeTheName) {
  struct Case {
    QString name, head, id;
  };
  const Case cases[] = {
      {"script.txt", "#!/bin/bash\necho hi", "bash"},
      {"run", "#!/usr/bin/env -S python3\nprint()", "python"},
      {"run", "#!/usr/bin/env -u X python3", "plaintext"},
      {"run", "#!/usr/bin/env python3.11", "python"},
      {"run", "#!/usr/bin/env", "plaintext"},
      {"run", "#!/usr/bin/env -i", "plaintext"},
      {"run", "#! /usr/local/bin/node --harmony", "javascript"},
      {"run", "#!/opt/R/bin/Rscript", "r"},
      {"notes", "one\ntwo\n# vim: set ft=yaml :\n", "yaml"},
      {"notes", "1\n2\n3\n4\n5\n# vim: ft=yaml", "plaintext"},
      {"notes", "# -*- mode: python -*-", "python"},
      {"notes", "/* -*- C++ -*- */", "plaintext"},
      {"notes", "// vi: syntax=sh", "bash"},
      {"page.txt", "  <?xml version=\"1.0\"?>", "xml"},
      {"page", "<?php echo 1;", "php"},
      {"page", "<!DOCTYPE HTML>\n<html>", "xml"},
      {"page", "<html lang=en>", "xml"},
      {"main.py", "", "python"},
      {"main.py", "just text", "python"},
      {"config", "line\r# vim: ft=nginx\r", "nginx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageDetection::detect(c.name, c.head).id, c.id)
        << c.name.toStdString() << " / " << c.head.toStdString();
  }
}

TEST(LanguageDetection, LabelsComeFromTheCatalogue) {
  EXPECT_EQ(LanguageDetection::of("erb"), (DetectedLanguage{"erb", "erb"}));
  EXPECT_EQ(LanguageDetection::of("xml").label, "XML / HTML");
  EXPECT_EQ(LanguageDetection::of("plaintext").label, "Texte");
  EXPECT_TRUE(LanguageDetection::detect("a.txt").isPlainText());
  EXPECT_FALSE(LanguageDetection::detect("a.md").isPlainText());
  // Adding or removing a language changes this count, and the next two lines pin which entries
  // stand first and last.
  EXPECT_EQ(LanguageDetection::catalogue().size(), 56);
  EXPECT_EQ(LanguageDetection::catalogue().first().id, "plaintext");
  EXPECT_EQ(LanguageDetection::catalogue().last().id, "yaml");
}

}  // namespace
}  // namespace quorindal
