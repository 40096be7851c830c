<?xml version="1.0" encoding="ASCII"?>
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
<xsl:template match="epigraph">
  <td width="10%" valign="top">&#160;</td>
  <span>&#8212;<xsl:apply-templates select="attribution"/></span>
</xsl:template>
</xsl:stylesheet>
