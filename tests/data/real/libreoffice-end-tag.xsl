<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:an="urn:an" version="1.0">
<an:text-properties
     context-node-input="w:rPr"
     context-node-output="style:text-properties">
</an:text-properties >
</xsl:stylesheet>
