/*
 * Dereferences dm unchecked, so dm must be set before calling.
 */
#include "context/appcontext.h"

#include "store/datamodule.h"

Database &AppContext::db() const
{
    return dm->db();
}
