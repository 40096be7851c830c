<?xml version="1.0" encoding="ASCII"?>
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
<!-- Use an em dash per https://sourceforge.net/tracker/index.php?func=detail&aid=2793878&group_id=21935 -->
<!--
  <xsl:variable name="tabular-p"
                select="$funcsynopsis.tabular.threshold &gt; 0"/>
-->
  <!-- *      character="&#x200c;" -->
</xsl:stylesheet>
