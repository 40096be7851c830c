<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
<xsl:template match="productionset">
    <table class="productionset">
      <xsl:apply-templates select="production    | productionrecap |
                                   db:production | db:productionrecap"/>
    </table>
</xsl:template>
</xsl:stylesheet>
